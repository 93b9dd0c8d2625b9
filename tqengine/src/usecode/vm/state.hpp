#pragma once
// The script state of a running game: the usecode archive of the chosen
// language and the machine that runs it, built afresh for every new game
// and every load. Building it also measures every sound effect, so that
// scripts know how long a sound plays.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm.hpp"

struct ScriptState {
  UsecodeFile archive;
  UsecodeVm machine;
};

namespace usecode {

inline constexpr std::uint32_t kMaxSoundTicks = 1800;  // one minute

// The machine over the folder's usecode archive, with the data's saved
// globals and Avatar name and the lengths of SOUND/SOUND.FLX; the error
// text when the usecode archive cannot be read or the sound archive is
// damaged. `print_line` receives the machine's lines (stderr when empty).
ErrorResult<ScriptState> new_script_state(const std::filesystem::path& folder, const GameData& data,
                                          LineSink print_line = {});

// Per entry number, the sound's length in ticks: samples × 30 / rate,
// at most kMaxSoundTicks; 0 for an absent entry or one without a header.
std::vector<std::uint32_t> sound_lengths(const FlexArchive& archive);

}  // namespace usecode
