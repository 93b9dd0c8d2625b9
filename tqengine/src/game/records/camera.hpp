#pragma once
// The camera of the world view: whom it follows, whether a pan has taken it
// away, the point it rests at otherwise, the roof found over the Avatar and
// the size of the view. Changed through game/camera.hpp.

#include <cstdint>
#include <optional>

#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/point.hpp"

// The roof over the Avatar and the position it was looked up at: the
// painter asks every frame, the update looks again only after a move.
struct RoofCache {
  std::optional<std::int32_t> answer;
  std::optional<WorldPoint> at;
};

struct Camera {
  std::uint16_t follow = 1;  // 1: follows the followed item
  ItemNumber followed = 1;   // the Avatar
  bool pan = false;          // a pan holds the camera at its point
  WorldPoint point;          // where the camera rests when it follows nothing
  RoofCache roof;
  ViewSize view{320.0f, 200.0f};
};
