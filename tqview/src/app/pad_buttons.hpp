#pragma once
// The controller's buttons between idle passes: each press goes to the
// first screen that takes it, else to the game; releases end what a press
// in the game started.

#include <cstdint>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

// Handles the controller events queued since the last pass, in order.
// Jump, use and the pointer's jump to the Avatar (buttons 6, 2 and 11) come
// with the Avatar's actions and the mouse controls; until then they are only
// held.
void pad_buttons(App& a, shell::EventLoop& loop);

}  // namespace app
