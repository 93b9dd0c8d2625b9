#pragma once
// What moving items start and stop touching: the contact memory of actors
// that move about the fast area, and the hit, gotHit and release events
// that tell scripts of new and ended contacts.

#include <cstdint>
#include <span>
#include <vector>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game {

// Looks at the actor again: after a short move it strikes what it newly
// touches with a force from the distance moved and lets go of what it left;
// a first look or a jump (129 units or more along an axis) only remembers.
// An actor gone from the map is forgotten.
void track_movement(Game& g, ItemNumber actor);

// The items touching the item now. Each that is not left out gets gotHit
// from the item, and the item hit from it, with the force; each left-out
// item still in the World that no longer touches it gets release, and then
// the item once.
std::vector<ItemNumber> touch_pass(Game& g, ItemNumber item, std::span<const ItemNumber> leave_out,
                                   std::uint16_t force);

// Tick step: the NPCs of the fast area are tracked; the others forgotten.
bool track_fast_area_actors(Game& g, TickScratch&);

}  // namespace game
