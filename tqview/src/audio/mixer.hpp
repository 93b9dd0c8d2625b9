#pragma once
// The sound state shared by the main thread and the audio output thread: the
// playing voices, the music player and the song queued to follow it. Both
// threads reach it only through the mixer's one lock.

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "tqdata/src/music.hpp"

namespace audio {

using SharedSamples = std::shared_ptr<const std::vector<float>>;

// One playing sample. Samples are never changed after decoding, so voices of
// one sound share them.
struct Voice {
  double position = 0.0;  // in source samples
  double step = 0.0;      // source samples per output frame
  float left_gain = 1.0f;
  float right_gain = 1.0f;
  SharedSamples samples;
  float gain = 1.0f;
  std::uint16_t item = 0;
  bool speech = false;
  std::uint16_t sound = 0;
  bool looping = false;
  // The volume the voice was started with; level changes keep it.
  float volume = 1.0f;
};

struct MixerState {
  std::vector<Voice> voices;
  std::optional<MusicPlayer> music;
  std::optional<std::vector<MusicEvent>> next_song;
  float voice_gain = 0.8f;
  // The events of a song the output thread replaced, freed later by the main
  // thread so the output thread never hands memory back.
  std::vector<MusicEvent> retired;
};

class Mixer {
 public:
  // Holds the lock. A guard that goes while an exception unwinds marks the
  // mixer broken: the half-changed state is then never played.
  class Guard {
   public:
    explicit Guard(Mixer& mixer)
        : mixer_(mixer), lock_(mixer.mutex_), exceptions_(std::uncaught_exceptions()) {}
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) mixer_.broken_ = true;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    MixerState& operator*() { return mixer_.state_; }
    MixerState* operator->() { return &mixer_.state_; }
    bool broken() const { return mixer_.broken_; }

   private:
    Mixer& mixer_;
    std::lock_guard<std::mutex> lock_;
    int exceptions_;
  };

  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  MixerState state_;
  bool broken_ = false;
};

// Adds one voice into the two buffers; false once the voice has ended.
bool mix_voice(Voice& voice, std::span<float> left, std::span<float> right, float voice_gain);

// Adds every voice and drops the ended ones, the others keeping their order.
// Allocates nothing.
void mix_voices(std::vector<Voice>& voices, std::span<float> left, std::span<float> right,
                float voice_gain);

}  // namespace audio
