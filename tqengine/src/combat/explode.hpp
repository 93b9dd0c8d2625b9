#pragma once
// Blasts: an item blown up hurts what stands around it. And the effect of
// the item the player picks at the end of the Avatar's aimed action.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// The direction (0 to 7) of a blow from a blast toward something dx, dy
// away from it.
std::uint8_t blast_direction(std::int32_t dx, std::int32_t dy);

// Blows the item up where it stands: a burst of flame, a bang, and a blow
// to everything within 160 units. With `destroy` the item itself goes.
// Nothing for an item not in the World.
void explode(Game& g, ItemNumber n, bool destroy);

// The effect of the item the player picked: an undead pick strikes every
// undead around the Avatar, anything else one time in ten.
void targeted_effect(Game& g, ItemNumber picked);

}  // namespace combat
