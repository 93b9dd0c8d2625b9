#pragma once
// The pointer's walking rules: a point of the world view becomes a screen
// direction (0 up, then clockwise in eighths) and a speed (0 nearest the
// Avatar, 2 farthest). The cursor set and its drawing come with the
// cursors.

#include <cstdint>

namespace mouse {

struct PointerWalk {
  std::uint8_t direction = 0;  // 0 to 7, screen direction
  std::uint8_t speed = 0;      // 0 to 2
  bool operator==(const PointerWalk&) const = default;
};

// The mouse's rule: the point and the view's size in unscaled screen
// pixels; slopes pick the direction, rings and edge bands the speed.
PointerWalk walk_direction(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// The touch's rule: the point's offset from the Avatar and the view's size
// in unscaled screen pixels; angle and distance.
PointerWalk walk_direction_analogue(std::int32_t dx, std::int32_t dy, std::uint32_t w,
                                    std::uint32_t h);

}  // namespace mouse
