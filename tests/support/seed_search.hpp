#pragma once
// Finds a seed for the game's generator whose draws give what a test case
// needs, so that the case states its outcome instead of a magic number:
//
//   const auto seed = support::seed_where([](XorShift32& r) { return r.next() % 10 == 0; });
//   g.world.rng.state = seed;

#include <cstdint>
#include <stdexcept>

#include "tqengine/src/world/random.hpp"

namespace support {

// The first seed from `from` on whose fresh generator satisfies `fits`
// (which may draw as often as it likes). Throws when none does within a
// million seeds.
template <class Fits>
std::uint32_t seed_where(Fits fits, std::uint32_t from = 1) {
  for (std::uint32_t seed = from; seed < from + 1'000'000u; ++seed) {
    XorShift32 r{seed};
    if (seed != 0 && fits(r)) return seed;
  }
  throw std::runtime_error("no seed gives those draws");
}

// The generator's state after `draws` draws from the seed.
inline std::uint32_t state_after(std::uint32_t seed, int draws) {
  XorShift32 r{seed};
  for (int i = 0; i < draws; ++i) r.next();
  return r.state;
}

}  // namespace support
