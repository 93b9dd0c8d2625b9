#pragma once
// The camera's follow of the Avatar, once a frame after the game's update:
// the focus the game gives, moved by the Avatar's glide between two steps,
// at the height of what the Avatar stands on (eased, so that steps up and
// down do not jolt the view), projected at the sprite scale the paint
// uses.

#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/view/camera_smoother.hpp"

namespace view {

// The Avatar's walking velocity on the screen; none while it does not walk.
std::optional<WalkVelocity> avatar_velocity(const Game& g);

// The camera point onto the Avatar; `dt` is the frame interval, capped.
// Marks the frame when the point moved. Nothing without a focus.
void camera_step(App& a, float dt);

}  // namespace view
