#pragma once
// The surroundings of the Avatar in a save: the items of its map written
// into the object cache's item slots, chained per 512-unit square into the
// grid of the cache index, with the contents of containers after them and
// the NPCs of the map chained in too.

#include <cstdint>
#include <set>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

// Writes the surroundings of the World that holds the Avatar and returns how
// many items found no free slot. `taken` holds the slots already given out
// in this save: an item of shape 0 leaves its slot looking free.
std::uint64_t store_surroundings(const GameData& data, const World& w, MutableByteView cache,
                                 MutableByteView side, std::set<std::uint16_t> taken);

}  // namespace persist
