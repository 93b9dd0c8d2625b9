#pragma once
// Blasts: an item blown up hurts what stands around it. And the effect of
// the item the player picks at the end of the Avatar's aimed action.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// Blows the item up where it stands (combat/blast.hpp), each victim struck
// with combat::damage. With `destroy` the item itself goes. Nothing for an
// item not in the World.
void explode(Game& g, ItemNumber n, bool destroy);

// The effect of the item the player picked: an undead pick strikes every
// undead around the Avatar, anything else one time in ten.
void targeted_effect(Game& g, ItemNumber picked);

}  // namespace combat
