#pragma once
// The surroundings of the Avatar in a save: the blocks of its map that the
// object cache holds, nearest the Avatar first, each whole or not at all.
// A cached block's items go into the cache's item slots, chained per block
// into the grid of the cache index, with what they hold after them in
// contained form; the NPCs on cached blocks are chained in too. A cached
// block left empty by the player keeps its mark, so that its FIXED.DAT
// items stay gone.
//
// A block that does not fit, or whose items the load would not give back
// from the cache as they are, is left out: the load takes its items from
// FIXED.DAT and NONFIXED.DAT. Only items that neither file can carry (held
// by something that is not a container) must find slots.

#include <bitset>
#include <cstdint>
#include <set>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/persist/limits.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

struct Surroundings {
  // Blocks, (x >> 9) * 64 + (y >> 9), whose items a load takes from the
  // cache; NONFIXED.DAT need not hold their non-fixed items.
  std::bitset<4096> cached;
  // Blocks with items or fixed records that a load takes from the map files
  // instead, ascending.
  std::vector<std::uint16_t> left_out;
  // Items only the cache can bring back that found no slot.
  std::uint64_t unplaced = 0;
};

// Writes the surroundings of the World that holds the Avatar. `taken` holds
// the slots already given out in this save.
Surroundings store_surroundings(const GameData& data, const World& w, MutableByteView cache,
                                MutableByteView side, const std::set<std::uint16_t>& taken,
                                Refusals& refusals);

// Every block of the World with items or fixed records, ascending: what a
// load takes from the map files when the cache holds none of the map.
std::vector<std::uint16_t> blocks_with_items(const GameData& data, const World& w);

}  // namespace persist
