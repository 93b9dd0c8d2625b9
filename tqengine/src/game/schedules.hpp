#pragma once
// The schedules: once a game hour every NPC that still exists gets its
// schedule event, wherever it is; those away from the Avatar leave combat
// first, on every map.

#include <vector>

#include "tqengine/src/game/game.hpp"

namespace game::schedules {

// NPCs 1 to 255, ascending, that have no stats record or are not dead, whose
// record the script host finds (the current map, a map left earlier or the
// object cache) and whose stored flags lack 0x0800.
std::vector<ItemNumber> due(const Game& g);
// The pass itself: the NPCs due, in order, each taken out of combat unless it
// is the Avatar or in the fast area of the current map, then given its
// schedule event when scripts run.
void run(Game& g);

}  // namespace game::schedules
