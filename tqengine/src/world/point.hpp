#pragma once
// A point of the world in its own units: the one point type shared by the
// world model, the script machine and the game.

#include <cstdint>

struct WorldPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;

  bool operator==(const WorldPoint&) const = default;
};
