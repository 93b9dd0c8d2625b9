#pragma once
// The Avatar's action state as a game starts or enters a map, and the
// walking speed the player's view follows.

#include <optional>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace avatar {

// A fresh state facing the way the Avatar's frame shows; none without an
// Avatar in the World.
std::optional<AvatarState> start_pose(const acts::ActsData& d, const World& w);

// The Avatar's walking velocity (world units a second) and the duration of
// one walking cycle, while a walk, run, combat step or careful step is held.
struct StepOffset {
  float vx = 0;
  float vy = 0;
  float cycle = 0;  // seconds

  bool operator==(const StepOffset&) const = default;
};
std::optional<StepOffset> step_offset(const AvatarState& s, const acts::ActsData& d,
                                      const World& w);

}  // namespace avatar
