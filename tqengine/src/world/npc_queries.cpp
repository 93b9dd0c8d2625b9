/*
 * Picks NPC numbers by testing each slot in a range, so the lists come out ascending with no sort.
 * The tests combine a World's live items with the stats table, and for an NPC that no World holds,
 * with the object cache. The tables may disagree about who exists, so each test settles for itself
 * what a missing item, stats record or cache entry means.
 */
#include "tqengine/src/world/npc_queries.hpp"

#include <algorithm>
#include <cstdlib>

#include "tqdata/src/objcache.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

constexpr std::uint16_t kMarkedEverywhere = itemflag::kTravels | itemflag::kOffMapNpc;

template <class Select>
std::vector<ItemNumber> npcs_between(ItemNumber first, ItemNumber last, Select select) {
  std::vector<ItemNumber> out;
  // The counter is wider than an item number, so the loop ends even if `last` is the highest
  // number there is.
  for (std::uint32_t n = first; n <= last; ++n) {
    if (select(static_cast<ItemNumber>(n))) out.push_back(static_cast<ItemNumber>(n));
  }
  return out;
}

// Compares with the whole mask, since one flag alone must not count: 0x0080 gives false, 0x0880
// gives true.
bool marked_both(std::uint16_t flags) { return (flags & kMarkedEverywhere) == kMarkedEverywhere; }

}  // namespace

namespace travel {

bool is_marked_npc(const World& w, ItemNumber n) {
  const Item* it = world::find(w, n);
  return n != kAvatar && it && (it->stored.flags & itemflag::kTravels) && it->stored.npc != 0 &&
         !it->off_map;
}

std::vector<ItemNumber> marked_npcs(const World& w) {
  return npcs_between(2, kLastNpc, [&](ItemNumber n) { return is_marked_npc(w, n); });
}

std::vector<ItemNumber> npcs_of_map(const World& w, std::uint16_t map) {
  return npcs_between(2, kLastNpc, [&](ItemNumber n) {
    const Item* it = world::find(w, n);
    return it && it->off_map && it->stored.map_array == map;
  });
}

}  // namespace travel

namespace world {

bool is_marked_everywhere(const GameWorlds& game, ItemNumber n) {
  bool held = false;
  bool all_marked = true;
  // Gathers the map numbers of the Worlds looked at, for the cache test at the end.
  std::vector<std::uint16_t> maps{game.current.map()};
  auto look = [&](const World& w) {
    if (const Item* it = find(w, n)) {
      held = true;
      all_marked = all_marked && marked_both(it->stored.flags);
    }
  };
  look(game.current);
  if (game.left) {
    for (const auto& [number, w] : *game.left) {
      look(w);
      maps.push_back(w.map());
    }
  }
  // The cache entry is consulted only when no World holds the NPC; a single World with an unmarked
  // copy makes the answer false.
  if (held) return all_marked;
  const auto entry = map::npc_entry(game.cache, n);
  if (!entry || marked_both(entry->item.flags)) return true;
  const bool on_a_world = std::find(maps.begin(), maps.end(), entry->map) != maps.end();
  // One nonzero coordinate is enough: an unmarked entry at (0, 5) on one of these maps counts, one
  // at (0, 0) doesn't.
  return on_a_world && (entry->item.x != 0 || entry->item.y != 0);
}

std::vector<ItemNumber> npcs_marked_everywhere(const GameWorlds& game) {
  return npcs_between(2, 254, [&](ItemNumber n) { return is_marked_everywhere(game, n); });
}

std::vector<ItemNumber> npcs_for_schedules(NpcStatsTable stats, const ItemRecordLookup& record) {
  return npcs_between(1, kLastNpc, [&](ItemNumber n) {
    const NpcStats* s = stats_of(stats, n);
    // A number beyond the stats table passes here and is left to the record test.
    if (s && s->dead) return false;
    const auto r = record(n);
    return r && !(r->flags & itemflag::kOffMapNpc);
  });
}

}  // namespace world

namespace combat {

// Distance is the larger of the two axis differences, and height plays no part. Offsets of 1024
// and 300 are still in reach; 1025 on either axis is not.
std::vector<ItemNumber> allies_near(const World& w, NpcStatsTable stats, ItemNumber hit,
                                    WorldPoint from) {
  const NpcStats* own = world::stats_of(stats, hit);
  if (!own) return {};
  constexpr std::int64_t kReach = 1024;
  return npcs_between(2, kLastNpc, [&](ItemNumber n) {
    if (n == hit || combat::in_combat(w, n)) return false;
    const Item* it = world::find(w, n);
    if (!it || it->off_map) return false;
    // The subtraction is done in 64 bits, so coordinates at opposite ends of the 32-bit range
    // can't overflow.
    const std::int64_t dx = std::llabs(std::int64_t{it->stored.x} - from.x);
    const std::int64_t dy = std::llabs(std::int64_t{it->stored.y} - from.y);
    if (std::max(dx, dy) > kReach) return false;
    const NpcStats* s = world::stats_of(stats, n);
    return s && !s->dead && s->alignment == own->alignment &&
           s->enemy_alignment == own->enemy_alignment;
  });
}

std::vector<ItemNumber> allies_near(const World& w, NpcStatsTable stats, ItemNumber hit) {
  const auto box = world::box_in_world(w, hit);
  if (!box) return {};
  return allies_near(w, stats, hit, WorldPoint{box->x0, box->y0, box->z0});
}

}  // namespace combat
