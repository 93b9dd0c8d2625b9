#pragma once
// The NPC lists that the game's tick, its map changes and its combat pick
// from, each over the slot numbers in ascending order.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tqengine/src/world/game_worlds.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"

namespace itemflag {
// An NPC that travels with the party when the map changes.
constexpr std::uint16_t kTravels = 0x0080;
}  // namespace itemflag

namespace travel {

// Not the Avatar, live, flagged to travel, an NPC and on the map.
bool is_marked_npc(const World& w, ItemNumber n);
// 2 to 255.
std::vector<ItemNumber> marked_npcs(const World& w);
// 2 to 255: live in the new map's World, off its map, and placed on `map`.
std::vector<ItemNumber> npcs_of_map(const World& w, std::uint16_t map);

}  // namespace travel

namespace world {

// Held by a World: every World holding it has flags 0x0080 and 0x0800 set.
// Else by its object-cache entry: none, or both flags set; else an entry on
// one of the Worlds' maps away from (0, 0).
bool is_marked_everywhere(const GameWorlds& game, ItemNumber n);
// 2 to 254.
std::vector<ItemNumber> npcs_marked_everywhere(const GameWorlds& game);

// The script host's record lookup (host::item_record in the running game).
using ItemRecordLookup = std::function<std::optional<StoredItem>(ItemNumber)>;
// 1 to 255: not dead (or without stats) and with a record whose flag 0x0800
// is clear.
std::vector<ItemNumber> npcs_for_schedules(NpcStatsTable stats, const ItemRecordLookup& record);

}  // namespace world

namespace combat {

// 2 to 255: alive NPCs on the map, not yet fighting, within 1024 units on
// each axis of `from`, sharing the hit actor's alignment and its enemy
// alignment. Empty when the hit actor has no stats. The damage step measures
// from the Avatar, whom the allies turn on.
std::vector<ItemNumber> allies_near(const World& w, NpcStatsTable stats, ItemNumber hit,
                                    WorldPoint from);
// The same, measured from the low corner of the hit actor's box in the
// world; empty when it has no place.
std::vector<ItemNumber> allies_near(const World& w, NpcStatsTable stats, ItemNumber hit);

}  // namespace combat
