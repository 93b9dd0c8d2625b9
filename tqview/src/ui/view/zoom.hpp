#pragma once
// The zoom's steps, the least zoom a window needs, and the mouse wheel.

#include <cstdint>

#include "tqview/src/ui/app.hpp"

namespace view {

inline constexpr float kMaxZoom = 8.0f;

// The zoom moved by whole steps along 1, 1.25, ..., 8; a zoom within 0.001
// below a step counts as that step.
float zoom_step(float zoom, std::int32_t steps);

// The least zoom that fills a window of w × h pixels with the world: past
// 1920 × 1200 it grows with the window, but never past the largest step,
// so that a huge window still has a zoom to choose.
float least_zoom(double w, double h);

// Wheel steps (fractions add up until they make a whole step); the zoom
// stays within what the window needs and 8, and stops being automatic.
void wheel_zoom(App& a, float steps);

}  // namespace view
