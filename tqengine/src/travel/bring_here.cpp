/*
 * Moves an NPC's record into the current World from one of two sources, tried in order: the Worlds
 * in the table of maps left, then the object cache. Both yield an Arrival, and from_world decides
 * where the contents and the last action come from. The record is filed before its contents are
 * restored, because they hang on the NPC's number.
 */
#include "tqengine/src/travel/bring_here.hpp"

#include <optional>
#include <vector>

#include "tqdata/src/objcache.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/trees.hpp"

namespace travel {

namespace {

// What comes with the NPC: its record, and, from another map's World, what
// it carried there and its last action.
struct Arrival {
  // The NPC's own record, its position still that of the place it came from.
  StoredItem item;
  bool from_world = false;
  ItemTree contents;
  std::uint16_t last_action = 0;
};

// Record, last action and contents are all read before remove_item, as the NPC can't be looked up
// in that World afterwards.
std::optional<Arrival> take_from_maps_left(Game& g, ItemNumber n) {
  for (auto& [map, w] : g.maps.left) {
    if (!world::index_of(w, n)) continue;
    Arrival a{*world::stored_record(w, n),
              true,
              {},
              static_cast<std::uint16_t>(actors::last_action(w, n))};
    a.contents = world::take_item_tree(w, n);
    world::remove_item(w, n);
    return a;
  }
  return std::nullopt;
}

// Not for an NPC the current World holds already: its own record there
// wins over the cache's.
std::optional<Arrival> from_object_cache(const Game& g, ItemNumber n) {
  const GameData& data = *g.data;
  if (!data.object_cache || world::index_of(g.world, n)) return std::nullopt;
  const ByteView npcs = data.npcs ? ByteView(*data.npcs) : ByteView{};
  const auto cached = map::npc_record(*data.object_cache, npcs, n);
  // A cached record on the current map is refused: the NPC doesn't live elsewhere then, so there
  // is nothing to bring.
  if (!cached || cached->map == g.world.map()) return std::nullopt;
  return Arrival{cached->item, false, {}, 0};
}

void restore_cached_contents(Game& g, ItemNumber n) {
  if (!g.data->object_cache) return;
  ItemTree records;
  for (const ContainedItem& c : map::contained_items(*g.data->object_cache))
    records.push_back({c.slot, c.parent, c.item});
  // The records cover the whole cache; naming this NPC as the only root limits what is restored to
  // its own tree.
  const ItemNumber roots[] = {n};
  world::restore_item_tree(g.world, *g.world_data, records, roots);
}

// Reads the 16-bit word at byte 5 of the NPC's fixed-size record; for NPC 3 that is three whole
// records plus 5 bytes into the table.
std::optional<std::uint16_t> table_last_action(const GameData& data, ItemNumber n) {
  if (!data.npcs) return std::nullopt;
  return bytes::u16_at(*data.npcs, std::uint64_t{n} * map::kNpcRecordSize + 5);
}

}  // namespace

void file_npc(World& w, const WorldData& data, ItemNumber n, const StoredItem& s) {
  if (const auto index = world::index_of(w, n)) {
    world::replace_record(w, data, *index, s);
  } else if (!world::revive_npc(w, data, n, s)) {
    world::insert_item(w, data, s, n, true);
  }
}

void bring_here(Game& g, ItemNumber n, WorldPoint at) {
  if (n < kFirstNpc || n > kLastNpc) return;
  bring_npc_here(g, n, at);
}

// Looks in the same order as bring_npc_here but takes nothing out, so the NPC stays where it is.
std::optional<StoredItem> record_elsewhere(const Game& g, ItemNumber n) {
  for (const auto& [map, w] : g.maps.left) {
    if (auto s = world::stored_record(w, n)) return s;
  }
  if (auto cached = from_object_cache(g, n)) return cached->item;
  return std::nullopt;
}

bool bring_npc_here(Game& g, ItemNumber n, WorldPoint at) {
  if (n < kAvatar || n > kLastNpc) return false;
  std::optional<Arrival> arrival = take_from_maps_left(g, n);
  if (!arrival) arrival = from_object_cache(g, n);
  if (!arrival) return false;

  StoredItem s = arrival->item;
  s.x = at.x;
  s.y = at.y;
  s.z = at.z;
  // The record must name the map it now stands on, not the one it came from.
  s.map_array = static_cast<std::uint8_t>(g.world.map());
  // Filed under its own number whatever its NPC word says: a damaged word
  // must not put it over another item.
  file_npc(g.world, *g.world_data, n, s);
  world::set_off_map(g.world, n, false);

  // The table's value serves an NPC from the cache; one from a World replaces it below with the
  // action it had there.
  std::optional<std::uint16_t> last_action = table_last_action(*g.data, n);
  if (arrival->from_world) {
    world::recreate_tree(g.world, *g.world_data, n, arrival->contents);
    last_action = arrival->last_action;
  } else {
    restore_cached_contents(g, n);
  }
  if (last_action) {
    world::change_actor(g.world, n, [&](ActorState& state) { state.last_action = *last_action; });
  }
  return true;
}

}  // namespace travel
