#pragma once
// Sound effects: the sample cache of a sound archive, starting and stopping
// effect voices, their volume factors and the background level, and the
// stereo position of every voice tied to a world item.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "tqdata/src/error.hpp"
#include "tqdata/src/sound.hpp"
#include "tqview/src/audio/audio_record.hpp"

namespace audio {

// Looping voices and sounds 122 and 163 play at the background level.
bool is_background(std::uint16_t sound, bool looping);

// (left, right) gains of a position; 1.0 each without one. A sound fully to
// one side keeps 0.3 of its level on the other.
std::pair<float, float> side_gains(const std::optional<StereoPosition>& position);

// Entry n of the bank as floats with its rate, decoded on first use; a
// failure is cached as well.
CachedSample sample(SoundBank& bank, std::uint64_t entry);

// The archive at `path` as a bank with an empty cache; none for a failed
// lookup or a file that doesn't read or parse.
std::optional<SoundBank> open_flex(const DataResult<std::filesystem::path>& path);

// The effect voices that play at once: far more than a real game's
// footsteps, fights and background loops together, while a script could
// start some 16,000 a frame, and the output thread mixes every one. Speech
// is not counted (at most one speech voice plays). Past the bound a new
// effect is not started: the voices playing keep their lives, so a
// background loop that scripts stop later is never cut short.
inline constexpr std::size_t kMaxEffectVoices = 256;

// Starts the effect unless kMaxEffectVoices play already; a looping sound
// first replaces its own voice of the same item.
void play_sound(Audio& audio, std::uint16_t sound, std::uint16_t item, bool looping,
                const std::optional<StereoPosition>& position, float volume);
// The game's sound at an item (footsteps and the like): only while footsteps
// are on, never looping, louder when `loud` is set.
void play_item_sound(Audio& audio, std::uint16_t sound, std::uint16_t item, bool loud,
                     const std::optional<StereoPosition>& position);
void stop_sound(Audio& audio, std::uint16_t sound, std::optional<std::uint16_t> item);
// The game's volume byte for a sound: factor = level / 255.
void set_sound_volume(Audio& audio, std::uint16_t sound, std::uint8_t level);
void set_ambience(Audio& audio, float level);
// Both stop every voice, the speech and a due speech too (effects off only).
void toggle_effects(Audio& audio);
void stop_all(Audio& audio);

// Where an item's sound is heard now; none keeps a voice's gains.
using PanOf = std::function<std::optional<StereoPosition>(std::uint16_t item)>;
// Once a frame: new side gains for every voice that belongs to an item.
void update_positions(Audio& audio, const PanOf& pan_of);

}  // namespace audio
