#pragma once
// The tick's request step: the script requests that intrinsics appended since
// the last step, carried out in order, each by the handler of its kind.

#include <cstddef>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game {

// Requests whose work grows with the map's items: the Avatar's and the
// watcher's moves within the map (a pass over the fast area or its items),
// explosions, chaos spells, teleports to an egg, moves the contact memory
// follows, hatched monsters, fireballs. A real game's busiest tick carries
// out a few;
// one of them over a full map may cost milliseconds, and scripts may queue
// 16,384 a tick. Past this many in a tick the step stops, and the rest of
// the list waits for the next tick, ahead of what scripts append meanwhile.
// The Avatar's move repeated at once, where the first found the fast area as
// it was, does nothing and does not count.
inline constexpr std::size_t kAreaRequestsPerTick = 64;

// Takes the machine's whole request list and carries it out. Requests that
// handlers cause to be appended wait for the next tick, behind those the
// rule above leaves, which the list then holds (`ScriptRequestList::held`).
// The processes that requests are done with gather in the scratch. False
// when a request ended the tick (a teleport or change of map of the
// Avatar); the requests behind it are dropped, and what was gathered is
// finished first.
bool carry_out_requests(Game& g, TickScratch& scratch);

// Finishes the gathered processes with 0, in the order gathered, waking
// their waiters; the list is left empty, scripts or not.
void finish_gathered(Game& g, TickScratch& scratch);

}  // namespace game
