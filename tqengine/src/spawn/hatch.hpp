#pragma once
// Monster eggs: the creature that a hatched egg's record asks for.

#include "tqengine/src/spawn/creatures.hpp"

namespace spawn {

// The egg's quality names the shape, its second further byte what the new
// creature does: 0 wanders, 1 fights, anything else stays put. Nothing is
// made for shape 0, or for a solid shape blocked where the egg lies.
Made hatch_monster(Game& g, const StoredItem& egg);

}  // namespace spawn
