#pragma once
// The Avatar of a new full-size game made able to walk on its largest map:
// a walking animation and a floor under it, for the benchmarks that walk it.

#include "tqengine/src/game/game.hpp"

namespace bench {

// Walking: eight entries advancing 2 (8 units) in climbing steps, footsteps
// on 0 and 4; standing and the two turns one entry each. Then a flat
// walkable floor 2048 units square at the Avatar's height, laid among the
// map's items, and the Avatar's action state made afresh.
void make_avatar_walk(Game& g);

// The floor alone: 2048 units square, centred on the item's place at its
// height, of a shape no game data uses.
void lay_floor(Game& g, const StoredItem& a);

}  // namespace bench
