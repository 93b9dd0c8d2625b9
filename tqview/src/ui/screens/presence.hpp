#pragma once
// The frame's rich-presence snapshot: what the player is doing, where, and
// how the Avatar fares, handed to the presence thread when it changed.

#include "tqview/src/ui/app.hpp"

namespace ui {

// What the frame shows: nothing unless the game holds the Avatar's
// statistics and the rich-presence option is on.
PresenceSnapshot presence_of(const App& a);
// Once a frame, modal screens up or not.
void presence_snapshot(App& a);

}  // namespace ui
