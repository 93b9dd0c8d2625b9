#pragma once
// The smoothing of the camera that follows the Avatar: while the Avatar
// walks the camera moves at the smoothed walking speed and is pulled toward
// the Avatar by the average offset of the last walking cycle, so the view
// does not bob with each step; standing, it closes the gap in about a tenth
// of a second; a jump of 120 pixels or more (a teleport, a map change) is
// taken at once.

#include <array>
#include <optional>

#include "tqview/src/ui/records/view.hpp"

namespace view {

// The Avatar's walking velocity in unscaled screen pixels a second, and the
// length of its walking cycle in seconds.
struct WalkVelocity {
  float vx = 0;
  float vy = 0;
  float cycle = 0;
};

// The smoothed camera point for the target (unscaled screen pixels);
// `following` is false while the camera does not follow smoothly, which
// drops the history.
std::array<float, 2> smooth_camera(CameraSmoother& s, bool following, std::array<float, 2> target,
                                   const std::optional<WalkVelocity>& walking, float dt);

}  // namespace view
