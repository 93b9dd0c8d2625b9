#pragma once
// The interface's side of the game's events, taken once a frame after the
// game's update and handed here one at a time in queue order.
//
// Until the text layer, the item windows, the slider and the target pick
// come, this is their one entry: music requests reach the audio, and the
// readables and questions are counted in the text layer (they hold the
// Avatar's walking there); the other kinds are dropped.

#include "tqengine/src/usecode/events.hpp"
#include "tqview/src/ui/app.hpp"

namespace ui {

void handle_event(App& a, const GameEvent& e);

}  // namespace ui
