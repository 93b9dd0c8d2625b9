#pragma once
// The sound exports: "music", "sfx" and "speech" list the game's songs,
// sound effects and spoken lines and write one of them as a WAV file. They
// read their archives straight from the data folder (argument 0).
//
// Songs are rendered through a General MIDI SoundFont as 16-bit stereo at
// 44,100 Hz; effects and speech are written as the game stores them, 8-bit
// mono at the sound's own rate.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/music.hpp"
#include "tqdata/src/sound.hpp"
#include "tqtool/src/args.hpp"

namespace exports {

inline constexpr std::uint32_t kSongRate = 44100;
// The longest song render whose 4-byte frames still fit a WAV file's 32-bit
// size fields: 24,347 seconds.
std::uint32_t max_song_seconds();

// "speech" and "sfx" go to their own commands; every other word is taken
// as "music", so only those three words may be routed here.
ErrorResult<Unit> audio(const cli::Args& args, std::ostream& out);

// Entry 0 cut into 8-byte names (the last may be shorter), each read as
// UTF-8 with trailing NUL and space removed; name i belongs to entry i.
std::vector<std::string> name_list(const FlexArchive& archive);

// Interleaved signed 16-bit little-endian frames: each sample clamped to
// [-1, 1], times 32,767, truncated toward zero; NaN is 0.
Bytes pcm16(std::span<const float> left, std::span<const float> right);

// The largest magnitude among both buffers and `start`; NaN is ignored.
float peak(std::span<const float> left, std::span<const float> right, float start);

// An 8-bit mono WAV file of the sound at its own rate; "sound too long for a
// WAV file" when the format cannot hold it.
ErrorResult<Bytes> wav_8bit(const SoundSample& sound);

// Renders `seconds` of the player's song into a 16-bit stereo WAV file at
// `path`, a block at a time, and returns the peak of the rendered samples.
// A length whose file would not fit the format is refused before anything
// is written. The file grows beside the target under a temporary name and
// replaces it only when complete, so a failed render leaves no partial file.
ErrorResult<float> write_song(MusicPlayer& player, std::uint32_t seconds, const std::string& path);

}  // namespace exports
