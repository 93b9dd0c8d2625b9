/*
 * Brings the World into line with what scripts did to actors. A move is handed on by actor number,
 * to the Avatar's or the watcher's handling, and the result tells the caller whether repeating it
 * would be idle. The other two functions work on the table of maps left and the list of the game's
 * maps.
 */
#include "tqengine/src/travel/script_moves.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/world/builders.hpp"
#include "tqengine/src/world/trees.hpp"

namespace travel {

namespace {

constexpr std::uint16_t kEventEnterFastArea = 15;

bool avatar_moved(Game& g, WorldPoint to) {
  const auto index = world::index_of(g.world, kAvatar);
  if (!index) return true;
  // A copy, not a reference: the record is overwritten below and has to be restored from this.
  const Item before = g.world.item(*index);
  if (WorldPoint{before.stored.x, before.stored.y, before.stored.z} == to) {
    // Already at the point, so the record needs no change; the move is idle only if the events
    // report nothing.
    return !world::fast_area_events(g, combat::actor_down);
  }
  StoredItem there = before.stored;
  there.x = to.x;
  there.y = to.y;
  there.z = to.z;
  world::replace_record(g.world, *g.world_data, *index, there);
  world::fast_area_events(g, combat::actor_down);
  // Put back whole, its place in the draw order included.
  world::replace_record(g.world, *g.world_data, *index, before.stored);
  world::set_sequence(g.world, *index, before.sequence);
  // The moves there and back drew on the World's sequence numbers: a
  // repeat is not a no-op.
  return false;
}

void watcher_moved(Game& g, ItemNumber caller_item) {
  // Without scripts there is nothing to receive the event.
  if (!g.scripts) return;
  for (const ItemNumber n : world::fast_area_shape_scan(g.world, kWatcher, caller_item))
    game::call_event(g, n, kEventEnterFastArea);
}

}  // namespace

bool actor_moved(Game& g, ItemNumber actor, ItemNumber caller_item, WorldPoint to) {
  if (actor == kAvatar) return avatar_moved(g, to);
  if (actor == kWatcher) watcher_moved(g, caller_item);
  return actor != kWatcher;
}

void actor_created(Game& g, ItemNumber npc) {
  // Only NPC numbers name the same actor in every World.
  if (npc == 0 || npc >= kFirstItemNumber) return;
  for (auto& [map, w] : g.maps.left) {
    if (!world::index_of(w, npc)) continue;
    // The contents go first, while the NPC is still there to find them by; the returned tree is
    // dropped.
    world::take_item_tree(w, npc);
    world::remove_item(w, npc);
  }
}

bool script_map_allowed(const Game& g, std::uint16_t map) {
  const std::vector<std::uint16_t>& maps = g.maps.list;
  if (std::find(maps.begin(), maps.end(), map) != maps.end()) return true;
  game::print_line(g, fmt::format("teleport: no map {}", map));
  return false;
}

}  // namespace travel
