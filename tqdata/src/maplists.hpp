#pragma once
// The item lists of one map, from the three places a map's items live:
// FIXED.DAT (the permanent items as shipped), NONFIXED.DAT (the movable
// items) and the object cache (the live state of the map the Avatar was on
// when the game was saved). Fixed and non-fixed entries are reconciled with
// the cache so that each item is in exactly one place.
//
// Items are matched between the files and the cache by (x, y, z, shape,
// frame), the frame counting as -1 for shapes that animate, since their
// frame in the cache is wherever the animation stood.

#include <cstdint>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/map.hpp"
#include "tqdata/src/npc.hpp"

struct MapItemLists {
  std::vector<MapItem> fixed;
  std::vector<MapItem> nonfixed;
  std::vector<StoredItem> npcs;

  bool operator==(const MapItemLists&) const = default;
};

namespace map {

// FIXED.DAT entry `map_number` with globs expanded and contents dropped;
// empty for an absent entry. Fails, as "map {n}: {error}", when the globs
// expand past what a map can hold.
DataResult<std::vector<StoredItem>> items_of_map(const GameData& data, std::uint32_t map_number);

// The fixed, non-fixed and NPC lists of one map. Fails only as items_of_map.
DataResult<MapItemLists> build_map_items(const GameData& data, std::uint32_t map_number);

// Rebuilds the NPC and item free lists of the cache and stores their counts,
// heads and tails in the index. Does nothing (and returns false) unless the
// cache and the index are whole.
bool write_free_lists(MutableByteView cache, MutableByteView index);
// Whether the NPC free list takes the slot (1 to 255), and so rewrites its
// link: a free or reusable slot, and slot 255 whatever it holds.
bool on_npc_free_list(ByteView cache, std::uint16_t slot);

// Zeroes the block heads and marks of the index, when it has them.
void clear_grid(MutableByteView index);

}  // namespace map
