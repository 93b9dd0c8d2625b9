#pragma once
// The frame's steps of the screens that run on their own clock: a film and
// a credits or quotes roll. Both run before the modal test, so they advance
// while the game stands still.

#include "tqview/src/ui/app.hpp"

namespace draw {

// The running film advanced by dt (capped), its music, sounds and speech
// handed to the audio (dropped without it); a finished film ends.
void step_film(App& a, float dt);

// The roll scrolls at 15 pixels a second to its end, is held there for four
// seconds and then ends.
void step_credits(App& a, float dt);

}  // namespace draw
