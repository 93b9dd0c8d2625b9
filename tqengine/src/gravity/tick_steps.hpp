#pragma once
// The tick's steps of the moving items: the snapshot of what they touch
// before they move, the move itself, and the actors that stepped off an
// edge set falling. The landings go on to combat's landing step.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace gravity {

// Where each moving item stands and what touches it, before the move.
bool settle(Game& g, game::TickScratch& scratch);
// Moves every item one tick; the landings and the items met go to the
// scratch record. Flights started during the step follow the survivors.
bool step_moving(Game& g, game::TickScratch& scratch);
// Each actor whose animation left its footing falls with gravity 2.
bool drop_unsupported(Game& g, game::TickScratch& scratch);

}  // namespace gravity
