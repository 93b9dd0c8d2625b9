#pragma once
// Starting and ending a film: the intro before a new game, the end film,
// and either from the films menu, with the game's music silenced while it
// runs and given back after it.

#include "tqview/src/ui/app.hpp"

namespace view {

// Plays the end film, or the intro in the chosen language (the English one
// when that language has none). True when it started; a film that cannot
// be read changes nothing but a word to the player. After it, the main
// menu opens when `to_main_menu` is set, else the name entry.
bool play_film(App& a, bool end_film, bool to_main_menu);

// Ends the running film: its sounds stop, the game's song comes back, the
// main menu or the name entry opens, and held input is let go.
void end_film(App& a);

}  // namespace view
