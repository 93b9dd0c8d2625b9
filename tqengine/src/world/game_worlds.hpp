#pragma once
// Every place a running game keeps item records: the current World, the
// Worlds of the maps left earlier and the object cache's NPC slots; and the
// script host's lookup of an item's record across them.

#include <cstdint>
#include <optional>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/map.hpp"
#include "tqengine/src/world/map_table.hpp"
#include "tqengine/src/world/world.hpp"

struct GameWorlds {
  const World& current;
  const MapTable* left = nullptr;  // none before the first map change
  ByteView cache;                  // the object cache, empty when the game has none
  ByteView npcs;                   // the NPC records, empty when the game has none
};

namespace host {

// The item's record in the current World; else, for an NPC that a World of a
// map left earlier holds, its record there; else, for NPCs 2 to 255 whose
// object-cache map is neither the current map nor one left earlier, the
// record built from the cache. Never fails and changes nothing.
std::optional<StoredItem> item_record(const GameWorlds& game, ItemNumber n);

}  // namespace host
