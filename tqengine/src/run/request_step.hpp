#pragma once
// The tick's request step: the script requests that intrinsics appended since
// the last step, carried out in order, each by the handler of its kind.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game {

// Takes the machine's whole request list and carries it out. Requests that
// handlers cause to be appended wait for the next tick. The processes that
// requests are done with gather in the scratch. False when a request ended
// the tick (a teleport or change of map of the Avatar); the requests behind
// it are dropped, and what was gathered is finished first.
bool carry_out_requests(Game& g, TickScratch& scratch);

// Finishes the gathered processes with 0, in the order gathered, waking
// their waiters; the list is left empty, scripts or not.
void finish_gathered(Game& g, TickScratch& scratch);

}  // namespace game
