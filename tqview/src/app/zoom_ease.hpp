#pragma once
// The shown zoom eased toward the target once a frame. The target never
// falls below what fills the window with the world, so enlarging the window
// raises it at once; the shown zoom then follows.

#include "tqview/src/ui/app.hpp"

namespace draw {

// `ease` is e^(-14 dt), 1 on the first frame. With the camera free, the
// world point under the pointer stays under it while the zoom moves. An
// arrived zoom is written to the settings file when it changed.
void ease_zoom(App& a, double w, double h, float ease);

}  // namespace draw
