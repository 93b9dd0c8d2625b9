#pragma once
// Songs: the song list of the music archive, XMIDI songs turned into timed
// MIDI events, and the playback of those events through a synthesizer.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/flex.hpp"

// One timed MIDI channel message. `time` counts ticks of 1/120 s from the
// song's start. Songs are sorted by time, note-offs first among equal times.
struct MusicEvent {
  std::uint32_t time = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;

  bool operator==(const MusicEvent&) const = default;
};

struct SongEntry {
  std::string name;
  std::uint8_t number = 0;  // the archive entry that holds the song
};

// The SoundFont synthesizer as the music player needs it. Its owner lends it
// already loaded; tests put a recording fake in its place.
class Synthesizer {
 public:
  virtual ~Synthesizer() = default;
  // command is the status's high four bits (0x80 ... 0xE0).
  virtual void send(std::uint8_t channel, std::uint8_t command, std::uint8_t data1,
                    std::uint8_t data2) = 0;
  // Every sounding note goes into its release; nothing is cut.
  virtual void release_all() = 0;
  // Every channel and voice back to its initial state.
  virtual void reset() = 0;
  // Overwrites `frames` stereo frames, at most one block of 64.
  virtual void render(float* left, float* right, std::size_t frames) = 0;
  virtual void set_gain(float gain) = 0;
};

// Plays one song at a time into caller buffers. Used by one thread at a time.
struct MusicPlayer {
  std::shared_ptr<Synthesizer> synth;
  std::vector<MusicEvent> events;
  std::size_t position = 0;  // next event to send
  double clock = 0.0;        // ticks played since the song's start
  std::uint32_t rate = 0;    // output frames per second
  bool looping = true;
};

namespace music {

constexpr std::size_t kBlockFrames = 64;
constexpr double kTicksPerSecond = 120.0;

// The songs of entry 0, in line order; bad lines are skipped.
std::vector<SongEntry> song_list(const FlexArchive& archive);

// The events of the `track`-th EVNT chunk; nothing for a broken song.
std::optional<std::vector<MusicEvent>> parse_xmidi(ByteView data, std::size_t track);

// The program actually sent for a program change on a channel other than 9.
std::uint8_t remap_program(std::uint8_t program);

// A player around a loaded synthesizer, with no song.
MusicPlayer make_player(std::shared_ptr<Synthesizer> synth, std::uint32_t rate);

void set_events(MusicPlayer& player, std::vector<MusicEvent> events);

// Fills min(left, right) stereo frames and advances the song; left samples
// beyond a shorter right buffer are silenced. Allocates nothing.
void render(MusicPlayer& player, std::span<float> left, std::span<float> right);

// The synthesizer's master volume.
void set_volume(MusicPlayer& player, float volume);

inline bool song_ended(const MusicPlayer& player) {
  return player.position >= player.events.size();
}

}  // namespace music
