#pragma once
// Whether a modal screen is up: a menu, the options panel, credits, a film
// or the slider. While one is, the world neither updates nor takes input.

#include "tqview/src/ui/app.hpp"

namespace screens {

bool menu_open(const Screens& s);
bool modal_up(const Screens& s);

// Whether the text layer shows a question or a readable, which hold the
// Avatar's walking and jumping.
bool text_holds_avatar(const App& a);

// Whether the player steers the Avatar: the game holds its control state.
bool avatar_controlled(const App& a);

}  // namespace screens
