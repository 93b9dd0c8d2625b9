#pragma once
// The game's table of NPC stats, indexed by NPC slot number. It may hold
// fewer than 256 records; a number beyond its end has no record.

#include <span>

#include "tqdata/src/npc.hpp"
#include "tqengine/src/world/item.hpp"

using NpcStatsTable = std::span<const NpcStats>;

namespace world {

inline const NpcStats* stats_of(NpcStatsTable table, ItemNumber n) {
  return n < table.size() ? &table[n] : nullptr;
}

}  // namespace world
