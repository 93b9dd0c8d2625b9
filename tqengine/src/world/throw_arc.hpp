#pragma once
// The ballistic arc of a thrown or shot item: from a start point, a target,
// a speed and a gravity, the per-tick velocity that carries the item there
// and whether it can get there at all. Pure: no World is read.
//
// A flight adds (vx, vy, vz - gravity * k) to the position in tick k.

#include <cstdint>

#include "tqengine/src/world/point.hpp"

namespace items {

struct ThrowArc {
  std::int32_t vx = 0;
  std::int32_t vy = 0;
  std::int32_t vz = 0;  // the first tick's rise; later ticks lose gravity each
  bool reachable = false;

  bool operator==(const ThrowArc&) const = default;
};

// Speed is taken as at least 1 and gravity as at least 0. Gravity comes
// from scripts, so every step is computed wide and each velocity
// saturates to the 32-bit range instead of wrapping.
ThrowArc throw_arc(WorldPoint start, WorldPoint target, std::int32_t speed, std::int32_t gravity);

}  // namespace items
