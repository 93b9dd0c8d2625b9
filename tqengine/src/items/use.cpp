#include "tqengine/src/items/use.hpp"

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/reach.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace items {

namespace {

// The record goes back through the World so that the Item is derived again
// and marked changed.
void set_window_flag(Game& g, ItemNumber n, bool open) {
  const Item* item = world::find(g.world, n);
  if (item == nullptr) return;
  StoredItem s = item->stored;
  s.flags = open ? static_cast<std::uint16_t>(s.flags | itemflag::kWindowOpen)
                 : itemflag::without_window(s.flags);
  world::set_record_of(g.world, *g.world_data, n, s);
}

bool is_actor(const Item* item) { return item != nullptr && item->stored.npc != 0; }

bool dead_actor(const Game& g, ItemNumber n) {
  return is_actor(world::find(g.world, n)) && n < g.npc_stats.size() && g.npc_stats[n].dead;
}

// A body opens like a container; its window toggles.
void toggle_body(Game& g, ItemNumber n) {
  if (world::find(g.world, n)->stored.flags & itemflag::kWindowOpen) {
    close_container(g, n);
    return;
  }
  set_window_flag(g, n, true);
  game::post_event(g, GameEvent{GameEvent::OpenGump{n, kBodyGump}});
}

}  // namespace

bool can_use(const Game& g, ItemNumber n) {
  if (n < kFirstItemNumber) return true;
  if (is_actor(world::find(g.world, n))) return true;
  return can_reach(g, n);
}

bool use_item(Game& g, ItemNumber n) {
  // The Avatar is neither a body nor refused for fighting.
  if (n != kAvatar) {
    if (dead_actor(g, n)) {
      toggle_body(g, n);
      return true;
    }
    if (n < kFirstItemNumber && combat::in_combat(g.world, n)) return false;
  }
  return game::call_event(g, n, kUseEvent);
}

void close_container(Game& g, ItemNumber n) {
  set_window_flag(g, n, false);
  game::post_event(g, GameEvent{GameEvent::CloseGump{n}});
}

void mark_closed(Game& g, ItemNumber n) { set_window_flag(g, n, false); }

}  // namespace items
