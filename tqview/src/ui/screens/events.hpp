#pragma once
// The interface's side of the game's events, taken once a frame after the
// game's update and handed here one at a time in queue order: sound, music
// and speech to the audio, item windows, the slider, the target pick and
// the end of the game to the screens, and the texts to the text layer.

#include <cstdint>
#include <vector>

#include "tqengine/src/usecode/events.hpp"
#include "tqview/src/ui/app.hpp"

namespace ui {

// Texts past the text layer's bounds are not shown, and their scripts are
// answered as if the player had put them away.
void handle_event(App& a, GameEvent e);
// A frame's events in queue order, each as `handle_event` takes it, except
// that what a later one would replace at once is done only for the last:
// the song started, the bark's speech built, the end film opened.
void handle_events(App& a, std::vector<GameEvent> events);
// The player's own text (the death sequence's gravestone), shown however
// full the text layer is: no script sent it and it comes once.
void show_own_text(App& a, GameEvent e);

// Ends a pending target pick with the item (0: nothing picked), finishing
// its process when the game has its script machine.
void answer_target(App& a, std::uint16_t item);

// The text layer's count-down in a frame of the game, and the toasts'
// in a frame without one; each sets the dirty flag when an element went.
void expire_texts(App& a, float dt, shell::Instant now);
void prune_texts(App& a, shell::Instant now);

}  // namespace ui
