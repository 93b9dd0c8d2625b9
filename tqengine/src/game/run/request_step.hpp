#pragma once
// The tick's request step: the script requests that intrinsics appended since
// the last step, carried out in order, each by the handler of its kind.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game {

// Takes the machine's whole request list and carries it out. Requests that
// handlers cause to be appended wait for the next tick. False when a
// request ended the tick; the requests behind it are dropped.
bool carry_out_requests(Game& g, TickScratch& scratch);

}  // namespace game
