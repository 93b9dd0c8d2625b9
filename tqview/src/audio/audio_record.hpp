#pragma once
// The main thread's audio record: the songs, the sound archives and their
// sample caches, the shared mixer, the live options and the output stream.
// The operations of audio.hpp, music.hpp, voices.hpp and speech.hpp work on it.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/music.hpp"
#include "tqview/src/audio/mixer.hpp"
#include "tqview/src/platform/settings.hpp"

namespace audio {

struct Output;

// A decoded sample as the cache keeps it: none (and rate 0) for an entry that
// is absent or does not decode.
struct CachedSample {
  SharedSamples samples;
  std::uint32_t rate = 0;
};

// A sound archive with its decoded samples, each entry decoded at most once.
struct SoundBank {
  FlexArchive archive;
  std::map<std::uint64_t, CachedSample> cache;
};

// A speaker's archive with its phrases, already normalised for matching.
struct SpeechArchive {
  SoundBank bank;
  std::vector<std::string> phrases;
};

// One phrase's sample and rate, as the speech sample is joined from.
struct PhraseSample {
  SharedSamples samples;
  std::uint32_t rate = 0;
};

// A start the game's events of a frame asked for, carried out once the
// frame has handled them all: each would replace the one before at once,
// so only the last is worth building.
struct DueSong {
  bool on = false;  // off: the music stops
  std::size_t index = 0;
  std::optional<std::size_t> then;  // queued to follow it once it has played
};
struct DueSpeech {
  std::vector<PhraseSample> phrases;
  std::uint16_t item = 0;
};

// Where a sound is heard: pan from -1 (left) to 1 (right).
struct StereoPosition {
  float distance_gain = 1.0f;
  float pan = 0.0f;
};

// The running output device; dropping it stops the sound and closes the
// audio layer again. An empty stream (tests) plays nothing.
class OutputStream {
 public:
  OutputStream();
  ~OutputStream();
  OutputStream(OutputStream&& other) noexcept;
  OutputStream& operator=(OutputStream&& other) noexcept;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Takes the audio layer, opened by the caller; released with the stream.
  static OutputStream with_layer();
  void attach(std::uint32_t device, std::unique_ptr<Output> output);
  bool playing() const { return device_ != 0; }

 private:
  void close();

  bool layer_ = false;
  std::uint32_t device_ = 0;
  std::unique_ptr<Output> output_;
};

struct Audio {
  std::optional<std::size_t> current_song;
  std::optional<std::size_t> requested_song;
  std::filesystem::path data_folder;
  std::vector<SongEntry> songs;
  std::optional<FlexArchive> music_archive;
  std::optional<SoundBank> sound_bank;
  std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>();
  std::map<std::uint16_t, float> sound_volumes;
  std::map<std::int32_t, std::optional<SpeechArchive>> speech_archives;
  std::uint32_t device_rate = 44100;
  float volume = 0.5f;  // the music volume
  float ambience = 1.0f;
  bool music_off = false;
  bool effects_on = true;
  bool footsteps_on = true;
  bool music_available = false;
  bool combat_music = false;
  // The last speech's sample, held here too so that the output thread never
  // drops the last reference to it.
  SharedSamples speech_sample;
  std::optional<DueSong> due_song;
  std::optional<DueSpeech> due_speech;
  std::uint64_t speeches_built = 0;  // each a sample as long as its speech
  // Whether each song converts to no events, once asked: a due song moves
  // the current song as its start will, without converting it first.
  std::map<std::size_t, bool> silent_songs;
  // Last, so that it goes first: the output stops before anything it reads.
  OutputStream stream;
};

constexpr float kVoiceGain = 0.8f;

}  // namespace audio
