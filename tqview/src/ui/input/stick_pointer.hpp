#pragma once
// The controller's pointer stick: it moves the pointer over the window,
// faster the further it leans (with the square of the push past the dead
// zone), and the software cursor shows where.

#include "tqview/src/ui/app.hpp"

namespace pad {

// Pixels a second at full push for each pixel of window height and unit
// of pointer speed: pointer speed 0.5 crosses an 800-pixel window's height
// in about half a second.
inline constexpr double kPointerReach = 3.75;

// One idle pass of the pointer stick, after the pass was polled.
void stick_pointer(App& a);

}  // namespace pad
