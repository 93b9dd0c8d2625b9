#pragma once
// The player's commands from keys, controller buttons and touch buttons.

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"

namespace keys {

// Performs one command and marks the frame; the music commands do nothing
// without an audio device.
void command(App& a, app::KeyAction action);

}  // namespace keys
