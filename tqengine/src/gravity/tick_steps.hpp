#pragma once
// The tick's steps of the moving items: the snapshot of where they lie
// before they move, the move itself, and the actors that stepped off an
// edge set falling. The contacts go on to game's contact step, the landings
// to combat's landing step.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace gravity {

// Where each moving item lies before the move.
bool settle(Game& g, game::TickScratch& scratch);
// Moves every item one tick, within the tick's work (kTickWork); the
// landings and the items met go to the scratch record. The items past the
// work wait unmoved for the next tick, first in the list; flights started
// during the step follow the survivors.
bool step_moving(Game& g, game::TickScratch& scratch);
// The same within `work`.
bool step_moving_within(Game& g, game::TickScratch& scratch, std::uint64_t work);
// Each actor whose animation left its footing falls with gravity 2.
bool drop_unsupported(Game& g, game::TickScratch& scratch);

}  // namespace gravity
