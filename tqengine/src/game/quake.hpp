#pragma once
// The screen quake's tick steps: the countdown that stops it, and the
// jitter of the view while the script machine holds a strength.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game::quake {

// The countdown runs out: the quake is stopped as a script would stop it.
bool count_down(Game& g, TickScratch&);
// Each axis drifts by one step of the generator and is pulled back toward
// the centre, in signed 8-bit arithmetic that wraps; without a strength
// the view stands still.
bool jitter(Game& g, TickScratch&);

}  // namespace game::quake
