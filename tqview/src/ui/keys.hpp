#pragma once
// The player's commands from keys, controller buttons and touch buttons.

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/app.hpp"

namespace keys {

// Performs one command. The quit menu, full screen and the Avatar's weapon
// and jump requests are carried out here; the other commands come with the
// parts of the player they work on and until then only mark the frame.
void command(App& a, app::KeyAction action);

}  // namespace keys
