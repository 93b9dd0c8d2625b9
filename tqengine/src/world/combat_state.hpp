#pragma once
// Who is in combat mode and whom each fights: the combat part of the World's
// actor records.

#include <vector>

#include "tqengine/src/world/world.hpp"

namespace combat {

// On: enters the actor with no targets unless it is in already (keeping its
// targets); off: takes it out.
void set_in_combat(World& w, ItemNumber actor, bool on);
// The actor fights the target; its first target too when it had none. An
// actor not in combat mode enters it.
void set_target(World& w, ItemNumber actor, ItemNumber target);
// Only the current target, and only for an actor in combat mode.
void change_target(World& w, ItemNumber actor, ItemNumber target);
// Enters the actor with exactly these targets, as a saved game recorded them.
void restore_targets(World& w, ItemNumber actor, CombatTargets targets);
// (0, 0) for an actor not in combat mode.
CombatTargets targets(const World& w, ItemNumber actor);
bool in_combat(const World& w, ItemNumber actor);
// Ascending.
std::vector<ItemNumber> actors_in_combat(const World& w);
// Every actor in combat mode with its targets, ascending.
CombatMap fighters(const World& w);
// The defence flags of the creature row of the item's shape; 0 for a missing
// item or a shape without a row.
std::uint16_t creature_flags(const World& w, ItemNumber item);

}  // namespace combat
