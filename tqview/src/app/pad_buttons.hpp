#pragma once
// The controller's buttons between idle passes: each press goes to the
// first screen that takes it, else to the game; releases end what a press
// in the game started, and a controller that goes releases everything.

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

// Polls the controllers and handles the events queued since the last pass,
// in order. With the controllers off the events are dropped, and what they
// held is let go.
void pad_buttons(App& a, shell::EventLoop& loop);

}  // namespace app
