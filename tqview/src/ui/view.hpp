#pragma once
// The zoom's steps and the wheel, and the end of a film.

#include <cstdint>

#include "tqview/src/ui/app.hpp"

namespace view {

inline constexpr float kMaxZoom = 8.0f;

// The zoom moved by whole steps along 1, 1.25, ..., 8; a zoom within 0.001
// below a step counts as that step.
float zoom_step(float zoom, std::int32_t steps);

// Wheel steps (fractions add up until they make a whole step); the zoom
// stays within what the window needs and 8, and stops being automatic.
void wheel_zoom(App& a, float steps);

// Ends the running film: its sounds stop, the game's song comes back, the
// main menu or the name entry opens, and held input is let go.
void end_film(App& a);

}  // namespace view
