#pragma once
// The game's random generator: one draw is x ^= x << 13, x ^= x >> 17,
// x ^= x << 5 on the 32-bit state, and the new state is the value drawn.

#include <cstdint>

struct XorShift32 {
  std::uint32_t state = 0;

  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};
