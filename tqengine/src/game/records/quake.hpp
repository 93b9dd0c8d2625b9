#pragma once
// The screen quake: the ticks until the game stops it, and the jitter of
// the view with its own generator. Its strength is the script machine's.
// Changed through game/quake.hpp.

#include <cstdint>

#include "tqengine/src/world/random.hpp"

struct Quake {
  std::uint32_t countdown = 0;  // 0: no stop pending
  XorShift32 rng{0x2545F491};
  std::int8_t offset_x = 0;
  std::int8_t offset_y = 0;
  std::int8_t velocity_x = 0;
  std::int8_t velocity_y = 0;
};
