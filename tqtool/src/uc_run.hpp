#pragma once
// The tool's script runs: "uc run" follows one event on one item and prints
// what a player would have seen; "uc smoke" starts look and use on every
// scripted item of a map and hatch on every egg, each in a fresh World and
// machine, and prints its counters.

#include <ostream>

#include "tqdata/src/error.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqtool/src/args.hpp"
#include "tqtool/src/load.hpp"

namespace uc {

// How long each follows its processes at most.
inline constexpr std::uint32_t kRunTicks = 3000;
inline constexpr std::uint32_t kSmokeTicks = 1500;

// uc run <map> <x> <y> | s <shape> | id <n>, <event> [cut=Z] [png=out.png] [answers...]
ErrorResult<Unit> run(const cli::Args& args, const GameData& data, const UsecodeFile& file,
                      std::ostream& out);

// uc smoke <map>
ErrorResult<Unit> smoke(const cli::Args& args, const GameData& data, const UsecodeFile& file,
                        std::ostream& out);

}  // namespace uc
