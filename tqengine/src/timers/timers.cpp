/*
 * Advances single timer records by one tick and tells the caller, by its return value, whether to
 * keep them. A delayed effect goes through two stages, a placed glow and then a burst sprite, and
 * remembers the glow's number in between so that it can take it away. When scripts are present,
 * the burst gets a process whose pid travels with the sprite.
 */
#include "tqengine/src/timers/timers.hpp"

#include <optional>

#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace timers {

namespace {

constexpr std::uint32_t kGlowShape = 400;
constexpr std::uint32_t kBurstShape = 381;
constexpr std::uint32_t kGlowAge = 3;
constexpr std::uint32_t kBurstAge = 93;

void place_glow(Game& g, DelayedEffect& e) {
  StoredItem record;
  record.x = e.x;
  record.y = e.y;
  record.z = e.z;
  record.shape = kGlowShape;
  record.flags = itemflag::kTemporary;
  const auto n = world::add_item(g.world, *g.world_data, record, true);
  if (!n) return;
  if (const auto index = world::index_of(g.world, *n))
    world::set_fast_area(g.world, *index, world::in_fast_area(g.world, e.x, e.y));
  // Set only once the item exists, so that the later stage won't remove an item that was never
  // added.
  e.placed = 1;
  e.first_item = *n;
}

void start_burst(Game& g, const DelayedEffect& e) {
  const std::uint16_t pid =
      g.scripts ? procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0) : 0;
  const game::timers::SpriteSpec burst{kBurstShape, 0, 9, 1, 2, pid, {e.x, e.y, e.z}};
  // With no sprite to end the process later, it is finished here.
  if (!game::timers::start_sprite(g, burst) && pid != 0) procs::finish(g.scripts->machine, pid, 0);
}

}  // namespace

bool step_item_timer(ItemTimer& t, const WorldData& data, World& w,
                     std::vector<std::uint16_t>& finished) {
  if (t.countdown > 0) {
    --t.countdown;
    return true;
  }
  // The current frame is the one to show next, so the end is noticed a tick after the last frame.
  // Starting at 0 with frames 0 to 2 and 2 cycles, it shows 0, 1, 2, 0, 1, 2 and then ends.
  std::uint32_t c = t.current_frame;
  if (c > t.last_frame) {
    // A timer made with 0 cycles wraps here and never runs out.
    if (--t.cycles_left == 0) {
      if (world::index_of(w, t.item)) world::remove_item(w, t.item);
      if (t.pid != 0) finished.push_back(t.pid);
      return false;
    }
    c = t.first_frame;
    t.current_frame = c;
  }
  if (const auto index = world::index_of(w, t.item)) world::set_frame(w, data, *index, c);
  t.current_frame = c + 1;
  // A delay of 0 shows each frame for one tick, as 1 does, rather than
  // wrapping to a wait of four billion ticks.
  t.countdown = t.delay > 0 ? t.delay - 1 : 0;
  return true;
}

bool step_delayed_effect(Game& g, DelayedEffect& e) {
  ++e.age;
  if (e.age == kGlowAge) {
    place_glow(g, e);
    return true;
  }
  if (e.age < kBurstAge) return true;
  if (e.placed && world::index_of(g.world, e.first_item)) world::remove_item(g.world, e.first_item);
  start_burst(g, e);
  return false;
}

// Entries that stay are moved forward over those that left, keeping their order. A countdown of 3
// becomes due on the third call.
void count_down(std::vector<ActorCountdown>& list, std::vector<ItemNumber>& due) {
  std::size_t kept = 0;
  for (ActorCountdown& entry : list) {
    if (entry.countdown <= 1) {
      due.push_back(entry.actor);
      continue;
    }
    --entry.countdown;
    list[kept++] = entry;
  }
  list.resize(kept);
}

}  // namespace timers
