#pragma once
// The tick's steps of the delayed effects and the item timers.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace timers {

// Each list is taken out of the Game before it is stepped: what the step
// adds joins the fresh list and is first stepped on the next tick.
bool step_delayed_effects(Game& g, game::TickScratch& scratch);
// The processes of the timers that ended are finished with 0.
bool step_item_timers(Game& g, game::TickScratch& scratch);

}  // namespace timers
