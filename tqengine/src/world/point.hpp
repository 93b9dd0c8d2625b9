#pragma once
// A point of the world in its own units: the one point type shared by the
// world model, the script machine and the game.

#include <algorithm>
#include <cstdint>
#include <limits>

struct WorldPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;

  bool operator==(const WorldPoint&) const = default;
};

// A sum or product of coordinates worked out in 64 bits, held at the ends of
// the 32-bit range instead of wrapping.
inline std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
