#pragma once
// One game tick of a game whose scripts spend their whole budget on one
// call: 1,023 processes, each running a class's `main` that sets up once
// and then calls an intrinsic in a loop. The tick runs the scheduler and
// then the requests the scripts left, as a game does. Beside each such row
// stands the reference: the same processes on the same game looping on the
// cheapest intrinsic, `true`, the tick the scheduler already allows any
// scripts.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tqengine/src/game/game.hpp"

namespace bench {

inline constexpr std::size_t kFloodProcesses = 1023;
inline constexpr std::uint16_t kTrueIntrinsic = 0x0FE;

// A class `Main` whose `main` runs `setup` (assembler lines) once, then
// loops on `call` (assembler lines) for ever.
std::string looping_class(std::string_view setup, std::string_view call);
// The reference loop: the same class shape calling `true` (no arguments).
std::string reference_class();

// Builds a fresh Game for each timed tick (not timed).
using GameMaker = std::function<Game()>;

// The Game `make` builds, with its scripts replaced by `classes` and
// `processes` copies of Main's `main` started, each for `item` (0: none);
// the scripts' printed lines dropped.
Game flood_game(const GameMaker& make, std::string_view classes, std::uint16_t item,
                std::size_t processes);

// Times one game tick (`game::tick`) of the Game `make` builds, with its
// scripts replaced by `classes` and `processes` copies of Main's `main`
// started, each for `item` (0: none). Reports the script errors and the
// requests left over as counters.
void time_flood_tick(benchmark::State& state, const GameMaker& make, std::string_view classes,
                     std::uint16_t item = 0, std::size_t processes = kFloodProcesses);

}  // namespace bench
