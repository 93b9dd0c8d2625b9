/*
 * Gives each due NPC its schedule event from a list gathered before the first event runs, so what
 * those events change cannot disturb the walk through it.
 */
#include "tqengine/src/game/schedules.hpp"

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/npc_queries.hpp"

namespace game::schedules {

namespace {

constexpr std::uint16_t kScheduleEvent = 8;

// An NPC that the current World does not hold counts as away, like one outside the fast area.
bool near_avatar(const Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  return it != nullptr && it->fast_area != 0;
}

// Out of the combat map of every World the game holds, and its stored
// in-combat bit cleared.
void leave_combat(Game& g, ItemNumber n) {
  combat::set_in_combat(g.world, n, false);
  world::drop_from_combat(g.maps.left, n);
  if (n < g.npc_stats.size()) g.npc_stats[n].flag_b3 = false;
}

}  // namespace

std::vector<ItemNumber> due(const Game& g) {
  const GameWorlds worlds = game::maps::worlds_of(g);
  return world::npcs_for_schedules(g.npc_stats,
                                   [&](ItemNumber n) { return host::item_record(worlds, n); });
}

void run(Game& g) {
  for (const ItemNumber n : due(g)) {
    // Leaving combat comes first, so that the event's script finds the NPC already out of it.
    if (n != kAvatar && !near_avatar(g, n)) leave_combat(g, n);
    call_event(g, n, kScheduleEvent);
  }
}

}  // namespace game::schedules
