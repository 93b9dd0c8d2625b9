#pragma once
// The camera of the world view: whom it follows, the smooth pan that may
// have taken it away, the point it rests at otherwise, the roof found over
// the Avatar and the size of the view. Changed through game/camera.hpp.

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
  // A smooth pan from `pan_start` to `pan_target`, `pan_step` of its 25
  // steps done; `pan_process` (0: none) is finished when it ends or is
  // replaced.
  bool pan = false;
  WorldPoint pan_start;
  WorldPoint pan_target;
  std::uint32_t pan_step = 0;
  std::uint16_t pan_process = 0;
  // Where the camera rests when it follows nothing, and the pan's current
  // point while one runs.
  WorldPoint point;
  RoofCache roof;
  ViewSize view{320.0f, 200.0f};
};
