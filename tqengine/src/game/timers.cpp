/*
 * Works on three lists of things due later: item timers, delayed effects and revivals. New entries
 * join at the back. The first two lists turn newcomers away at a fixed size, while the revivals
 * are held down by keeping one entry per actor.
 */
#include "tqengine/src/game/timers.hpp"

#include <algorithm>

namespace game::timers {

bool timer_room(const Timers& t) { return t.item_timers.size() < kMaxItemTimers; }

std::optional<ItemNumber> start_sprite(Game& g, const SpriteSpec& s) {
  // Checked before the item is laid, so that a full list leaves no sprite item without a timer to
  // end it.
  if (!timer_room(g.timers)) return std::nullopt;
  StoredItem record;
  record.x = s.at.x;
  record.y = s.at.y;
  record.z = s.at.z;
  record.shape = s.shape;
  record.frame = s.first_frame;
  record.flags = itemflag::kTemporary;
  const auto n = world::add_item(g.world, *g.world_data, record, true);
  if (!n) return std::nullopt;
  g.timers.item_timers.push_back(
      ItemTimer{s.first_frame, s.last_frame, s.first_frame, s.cycles, s.delay, 0, s.pid, *n});
  return n;
}

bool add_delayed_effect(Timers& t, const DelayedEffect& e) {
  if (t.delayed_effects.size() >= kMaxDelayedEffects) return false;
  t.delayed_effects.push_back(e);
  return true;
}

void add_revival(Timers& t, ActorCountdown entry) {
  // Counts of 0 and 1 both come due on the next step.
  const auto due = [](const ActorCountdown& e) { return std::max<std::uint32_t>(e.countdown, 1); };
  const auto listed = std::find_if(t.revivals.begin(), t.revivals.end(),
                                   [&](const ActorCountdown& e) { return e.actor == entry.actor; });
  if (listed != t.revivals.end()) {
    // A listed 20 beats a new 50 and stays; a listed 50 gives way to a new 20, which goes to the
    // back. Counts of 0 and 1 tie, and the listed one stays.
    if (due(*listed) <= due(entry)) return;
    t.revivals.erase(listed);
  }
  t.revivals.push_back(entry);
}

bool revival_listed(const Timers& t, ItemNumber actor) {
  return std::any_of(t.revivals.begin(), t.revivals.end(),
                     [actor](const ActorCountdown& e) { return e.actor == actor; });
}

void drop_revivals(Timers& t, ItemNumber actor) {
  std::erase_if(t.revivals, [actor](const ActorCountdown& e) { return e.actor == actor; });
}

void forget_all(Timers& t) {
  t.item_timers.clear();
  t.delayed_effects.clear();
  t.revivals.clear();
}

}  // namespace game::timers
