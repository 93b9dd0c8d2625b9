#pragma once
// Wandering: an NPC or creature set wandering idles for a while, walks to a
// random point near it with a path follower, idles again, and so on, until
// it dies, leaves the map, joins combat, is sent elsewhere by a script or
// its waiting process ends.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace world {

// Ends n's wandering: a walk in progress leaves n in its standing frame,
// and with scripts the wandering's process ends with 0.
void cancel_waits_on(Game& g, ItemNumber n);

}  // namespace world

namespace wander {

// The wandering's waiting process.
constexpr std::uint16_t kWanderProcessType = 517;
// Walks go to a point up to this far along x and y, in steps of 32.
constexpr std::int32_t kReach = 320;

// Starts n wandering afresh, idle, with a process of its own while scripts
// run.
void start(Game& g, ItemNumber n);

// A map change ends every wandering; the processes go with the map's.
void forget_all(Wanderers& wanderers);

// Tick step: every wanderer is checked, and one in the fast area that is
// not animating counts down its pause or takes a step of its walk. The
// walks' searches count toward the tick's with the followers'
// (path::kSearchWorkPerTick).
bool step_all(Game& g, game::TickScratch& scratch);

}  // namespace wander
