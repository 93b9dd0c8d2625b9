#pragma once
// Touches: a finger down on a shown touch button performs its command, and
// every other touch goes to the touch gestures.

#include "tqview/src/platform/window_events.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

void touch_event(App& a, const shell::event::Touch& t);

}  // namespace app
