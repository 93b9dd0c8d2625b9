/*
 * Writes NPCs, what they carry, their equipment and their stats into the object cache and the NPC
 * data, and frees or clears cache slots. The list of entries from store_npcs drives the later
 * steps: clear_gone_npcs blanks NPCs missing from it, and store_npc_contents gives slots to what
 * the listed NPCs hold. The slot map made there is what store_equipment needs, so that step comes
 * last. Items that don't fit the cache's format are reported through Refusals, but are still
 * stored.
 */
#include "tqengine/src/persist/cache.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "tqdata/src/objcache.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace persist {

namespace {

// Bounds the walk up a holder chain, so a loop of holders in the cache can't keep it going for
// ever.
constexpr std::size_t kMaxHolderSteps = 64;
constexpr std::size_t kFacingByte = 4;
constexpr std::size_t kFrameHighByte = 7;

// A shape beyond the table gets blank info. That object is static, so the returned reference stays
// valid.
const ShapeInfo& info_of(const GameData& data, std::uint32_t shape) {
  static const ShapeInfo kNone{};
  return shape < data.shape_info.size() ? data.shape_info[shape] : kNone;
}

// The contained items of the cache: slot -> holder.
std::map<ItemNumber, ItemNumber> holders_of(ByteView cache) {
  return world::parent_map(map::contained_items(cache));
}

// Where a holder chain of contained items ends: the first holder that is not
// itself a contained item, or the holder after 64 steps.
std::uint16_t chain_end(const std::map<std::uint16_t, std::uint16_t>& holders, std::uint16_t slot,
                        std::uint16_t stop_below) {
  // The slot must be a key of holders, since at() throws otherwise. A stop_below of kNpcSlots ends
  // the walk at an NPC number, while 0 follows the chain for as long as it has holders.
  std::uint16_t h = holders.at(slot);
  for (std::size_t step = 0; step < kMaxHolderSteps && h >= stop_below; ++step) {
    const auto next = holders.find(h);
    if (next == holders.end()) break;
    h = next->second;
  }
  return h;
}

const World* avatar_world(std::span<const World* const> worlds) {
  for (const World* w : worlds) {
    if (world::index_of(*w, kAvatar)) return w;
  }
  return nullptr;
}

// Compares 512-unit blocks: x = 1300 lies in block 2. False when the Avatar isn't found or is on
// another map.
bool near_avatar(const World& avatar_in, const World& w, const StoredItem& npc) {
  const Item* a = world::find(avatar_in, kAvatar);
  if (a == nullptr || avatar_in.map() != w.map()) return false;
  const std::int32_t ax = a->stored.x >> 9, ay = a->stored.y >> 9;
  const std::int32_t nx = npc.x >> 9, ny = npc.y >> 9;
  return map::in_fast_bounds(ax, ay, nx, ny);
}

// The direction that actors::facing gives comes first, and the one read from the frame is the
// fallback. With neither, store_npc_record leaves the record's facing byte as it was.
std::optional<std::uint64_t> direction_of(const GameData& data, const World& w, ItemNumber n,
                                          const StoredItem& s) {
  if (auto d = actors::facing(w, data.anim, n)) return d;
  if (auto d = world::frame_direction(data.anim, s)) return *d;
  return std::nullopt;
}

void store_npc_record(const GameData& data, const World& w, ItemNumber n, const StoredItem& s,
                      MutableByteView npcdata) {
  if (!map::has_npc_record(npcdata, n)) return;
  std::uint8_t* record = npcdata.data() + std::size_t{n} * map::kNpcRecordSize;
  // Only the upper byte of the frame goes here: frame 0x0123 stores 1.
  record[kFrameHighByte] = static_cast<std::uint8_t>(s.frame >> 8);
  (void)map::set_npc_last_anim(npcdata, n, static_cast<std::uint16_t>(actors::last_action(w, n)));
  if (const auto d = direction_of(data, w, n, s))
    record[kFacingByte] = static_cast<std::uint8_t>(*d);
}

// Frees what the listed NPCs carried in the base cache.
void free_carried(MutableByteView cache, const std::set<std::uint16_t>& listed) {
  // The holder map is read once before anything is freed, so the chain of a coin in a carried bag
  // can still be followed after the bag's slot is gone. Chains that don't end at a listed NPC are
  // left alone.
  const auto holders = holders_of(cache);
  for (const auto& [slot, holder] : holders) {
    const std::uint16_t end = chain_end(holders, slot, map::kNpcSlots);
    if (end < map::kNpcSlots && listed.contains(end)) (void)map::free_item(cache, slot);
  }
}

}  // namespace

// Covers item slots only, the last one included; the slots below kNpcSlots belong to NPCs.
std::vector<std::uint16_t> free_slots(ByteView cache) {
  std::vector<std::uint16_t> slots;
  for (std::size_t n = map::kNpcSlots; n <= map::kLastItemSlot; ++n) {
    if (map::slot_is_free(cache, n)) slots.push_back(static_cast<std::uint16_t>(n));
  }
  return slots;
}

void clear_free_slots(MutableByteView cache) {
  for (const std::uint16_t slot : free_slots(cache)) (void)map::clear_slot(cache, slot);
}

// Clears the items chained in the grid together with everything inside them. Both lists are
// complete before the first slot is cleared, because clearing breaks the links and holders they
// are found by.
void clear_chained_items(MutableByteView cache, ByteView side) {
  const std::vector<std::uint16_t> chained = map::collect_links(cache, side);
  const std::set<std::uint16_t> in_grid(chained.begin(), chained.end());
  const auto holders = holders_of(cache);
  std::vector<std::uint16_t> doomed;
  for (const auto& [slot, holder] : holders) {
    if (in_grid.contains(chain_end(holders, slot, 0))) doomed.push_back(slot);
  }
  for (const std::uint16_t slot : doomed) (void)map::clear_slot(cache, slot);
  for (const std::uint16_t slot : chained) (void)map::clear_slot(cache, slot);
}

std::vector<NpcEntry> store_npcs(const GameData& data, std::span<const World* const> worlds,
                                 MutableByteView cache, std::optional<MutableByteView> npcdata,
                                 Refusals& refusals) {
  std::vector<NpcEntry> stored;
  // Each NPC number is stored once, from the first World and pass to offer it.
  std::set<std::uint16_t> taken;
  const World* avatar_in = avatar_world(worlds);
  const auto pass = [&](const World& w, auto wanted) {
    for (std::uint32_t i = 0; i < w.items().size(); ++i) {
      const Item& it = w.item(i);
      const std::uint16_t n = it.stored.npc;
      // The pass's own test comes before taken.insert, so a copy that the pass doesn't want can't
      // claim the number ahead of a later pass.
      if (it.holder_class != holderclass::kNpc || it.removed || !wanted(it)) continue;
      if (n == 0 || n >= map::kNpcSlots || !taken.insert(n).second) continue;
      StoredItem s = it.stored;
      // An NPC off the map keeps the map number in its own record; one on the map gets the number
      // of the World it is in.
      const auto map_byte = it.off_map ? s.map_array : static_cast<std::uint8_t>(w.map());
      if (!it.off_map) {
        const bool near = avatar_in != nullptr && near_avatar(*avatar_in, w, s);
        s.flags = near ? static_cast<std::uint16_t>(s.flags | map::kFastAreaFlag)
                       : static_cast<std::uint16_t>(s.flags & ~map::kFastAreaFlag);
      }
      // With an NPC record, the frame's upper byte has a place there, so the check uses the form
      // that allows for it.
      const bool high = npcdata && map::has_npc_record(*npcdata, n);
      const auto why = cache_cannot_hold(s, high ? RecordForm::kNpcWithRecord : RecordForm::kNpc);
      if (why) refusals.add(n, s, *why);
      (void)map::store_npc(cache, n, s, map_byte);
      if (npcdata) store_npc_record(data, w, n, s, *npcdata);
      stored.push_back({&w, n});
    }
  };
  const auto any = [](const Item&) { return true; };
  const auto on_map = [](const Item& it) { return it.off_map == 0; };
  const auto off_map = [](const Item& it) { return it.off_map != 0; };
  if (worlds.empty()) return stored;
  // The first World wins with all its NPCs, on or off the map. Among the others, an NPC present on
  // some map beats an off-map copy, whatever the order of the Worlds.
  pass(*worlds[0], any);
  for (std::size_t k = 1; k < worlds.size(); ++k) pass(*worlds[k], on_map);
  for (std::size_t k = 1; k < worlds.size(); ++k) pass(*worlds[k], off_map);
  return stored;
}

void clear_gone_npcs(MutableByteView cache, std::span<const World* const> worlds,
                     std::span<const NpcEntry> npcs) {
  std::set<std::uint16_t> maps, written, gone;
  for (const World* w : worlds) maps.insert(w->map());
  for (const NpcEntry& e : npcs) written.insert(e.npc);
  for (std::uint16_t n = 1; n < map::kNpcSlots; ++n) {
    const auto entry = map::npc_entry(cache, n);
    // Only entries of maps that are among the given Worlds can be judged gone; NPCs of other maps
    // keep their entries.
    if (!entry || written.contains(n) || !maps.contains(entry->map)) continue;
    // At (0, 0) an NPC is kept out of its map's load: no World lost it.
    if (entry->item.x == 0 && entry->item.y == 0) continue;
    (void)map::store_npc(cache, n, StoredItem{}, 0);
    (void)map::set_link(cache, n, 0);
    gone.insert(n);
  }
  // Runs once for the whole set, so what these NPCs carried doesn't keep slots occupied.
  if (!gone.empty()) free_carried(cache, gone);
}

CarriedSlots store_npc_contents(MutableByteView cache, std::span<const NpcEntry> npcs,
                                Refusals& refusals) {
  std::set<std::uint16_t> listed;
  for (const NpcEntry& e : npcs) listed.insert(e.npc);
  // The old contents of all listed NPCs are freed before any slot is given out, so an item can get
  // its earlier slot back and the others can reuse the rest.
  free_carried(cache, listed);
  CarriedSlots out;
  std::set<std::uint16_t> given;
  std::size_t cursor = map::kNpcSlots;
  bool full = false;
  const auto take_slot = [&](std::uint16_t wanted) -> std::optional<std::uint16_t> {
    // An item keeps the slot in its link if that is an item slot, still free and not given out in
    // this call. Otherwise it gets the lowest free one from the cursor on.
    if (wanted >= map::kNpcSlots && map::slot_is_free(cache, wanted) && !given.contains(wanted))
      return wanted;
    // The cursor never moves back, and a slot it has returned is skipped next time because it is
    // in given by then.
    while (cursor <= map::kLastItemSlot && (!map::slot_is_free(cache, cursor) ||
                                            given.contains(static_cast<std::uint16_t>(cursor))))
      ++cursor;
    if (cursor > map::kLastItemSlot) return std::nullopt;
    return static_cast<std::uint16_t>(cursor);
  };
  for (const NpcEntry& e : npcs) {
    const World& w = *e.world;
    std::set<ItemNumber> seen;  // a loop of holders is walked once
    std::vector<std::pair<ItemNumber, std::uint16_t>> stack{{e.npc, e.npc}};
    while (!stack.empty()) {
      const auto [item, holder_slot] = stack.back();
      stack.pop_back();
      for (const ItemNumber child : contents::children(w, item)) {
        const Item* found = world::find(w, child);
        if (found == nullptr || !seen.insert(child).second) continue;
        if (const auto why = cache_cannot_hold(found->stored, RecordForm::kContained))
          refusals.add(child, found->stored, *why);
        // Once full is set it stays set, so everything met afterwards counts as unplaced, even if
        // its own earlier slot is free. This also keeps contents from being stored under a holder
        // that has no slot.
        const auto slot = full ? std::nullopt : take_slot(found->stored.link);
        if (!slot) {
          // Out of slots: the rest is walked only to be counted.
          full = true;
          ++out.unplaced;
          stack.push_back({child, 0});
          continue;
        }
        StoredItem s = found->stored;
        s.flags |= map::kContainedFlag;
        // Links the stored copy to its own slot; the World's item keeps its old link.
        s.link = *slot;
        (void)map::store_contained_item(cache, *slot, holder_slot, s);
        given.insert(*slot);
        out.slots[{&w, child}] = *slot;
        stack.push_back({child, *slot});
      }
    }
  }
  return out;
}

void store_equipment(const GameData& data, MutableByteView npcdata, std::span<const NpcEntry> npcs,
                     const SlotMap& slots) {
  for (const NpcEntry& e : npcs) {
    // Starts from zeros, so a place where nothing is worn any more is cleared. A worn item that
    // got no slot also leaves 0.
    NpcEquipment words{};
    for (const ItemNumber child : contents::children(*e.world, e.npc)) {
      const Item* it = world::find(*e.world, child);
      if (it == nullptr || (it->stored.flags & itemflag::kWorn) == 0) continue;
      const ShapeInfo& info = info_of(data, it->stored.shape);
      std::size_t word = 0;
      // Body slots 1 to 6 become words 0 to 5, and a worn container without such a slot takes word
      // 6. Other worn items have no word. If two items share a word, the later child with a slot
      // wins.
      if (info.body_slot >= 1 && info.body_slot <= 6) {
        word = info.body_slot - 1u;
      } else if (info.family == family::kContainer) {
        word = 6;
      } else {
        continue;
      }
      const auto slot = slots.find({e.world, child});
      if (slot != slots.end()) words[word] = slot->second;
    }
    (void)map::set_npc_equipment(npcdata, e.npc, words);
  }
}

}  // namespace persist

namespace npcs {

// The index is the NPC number. Entry 0 is skipped, so a list of fewer than two entries writes
// nothing.
void store_stats(const std::vector<NpcStats>& stats, MutableByteView npcdata) {
  if (stats.size() < 2) return;
  for (std::size_t n = 1; n < stats.size(); ++n)
    (void)map::set_npc_attributes(npcdata, n, map::attributes_from_stats(stats[n]));
}

}  // namespace npcs
