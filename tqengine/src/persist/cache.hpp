#pragma once
// The object cache of a save (ITEMCACH.DAT entry 0, with its grid in entry
// 1) and the NPC records (NPCDATA.DAT entry 0) brought up to date from the
// Worlds of a running game: the old surroundings leave the cache, every NPC
// goes into its own slot with what it carries, and the NPC records take the
// statistics, poses and equipment.
//
// Items that find no free slot are counted, and items a slot cannot hold
// are refused by name: none is dropped in silence.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqengine/src/persist/limits.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

// An NPC written into the cache, and the World it was taken from.
struct NpcEntry {
  const World* world = nullptr;
  ItemNumber npc = 0;

  bool operator==(const NpcEntry&) const = default;
};

// The slot each carried item went to, keyed by its World and number (item
// numbers from 256 up mean different items in different Worlds).
using SlotMap = std::map<std::pair<const World*, ItemNumber>, std::uint16_t>;

struct CarriedSlots {
  SlotMap slots;
  std::uint64_t unplaced = 0;  // carried items that found no free slot
};

// Item slots 256 to 9,215 whose shape is 0, ascending.
std::vector<std::uint16_t> free_slots(ByteView cache);
// Clears the items chained into the grid and everything they hold.
void clear_chained_items(MutableByteView cache, ByteView side);
// Zeroes every free item slot whole: a slot freed by clearing its shape
// alone keeps its other words, which the next save's purge of the free
// list would zero, so that a loaded game would not save what it loaded.
void clear_free_slots(MutableByteView cache);
// Writes every NPC of the Worlds (the current one first) into its slot and,
// when there are NPC records, its frame, last action and facing into them.
std::vector<NpcEntry> store_npcs(const GameData& data, std::span<const World* const> worlds,
                                 MutableByteView cache, std::optional<MutableByteView> npcdata,
                                 Refusals& refusals);
// Clears the slots of the NPCs that the cache places on the map of one of
// the Worlds (not at (0, 0), where a load leaves them out) but that no World
// holds any more, with what they carried: a removed NPC must not come back
// on a load.
void clear_gone_npcs(MutableByteView cache, std::span<const World* const> worlds,
                     std::span<const NpcEntry> npcs);
// Writes what the NPCs carry, in contained form, each item in its old slot
// when that is free.
CarriedSlots store_npc_contents(MutableByteView cache, std::span<const NpcEntry> npcs,
                                Refusals& refusals);
// The seven equipment words of each NPC: body slots 1 to 6, then a worn
// container, each the cache slot of the worn item.
void store_equipment(const GameData& data, MutableByteView npcdata, std::span<const NpcEntry> npcs,
                     const SlotMap& slots);
}  // namespace persist

namespace npcs {

// The statistics of NPCs 1 and up into their records; an NPC without a whole
// record is passed over.
void store_stats(const std::vector<NpcStats>& stats, MutableByteView npcdata);

}  // namespace npcs
