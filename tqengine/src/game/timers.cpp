#include "tqengine/src/game/timers.hpp"

#include <algorithm>

namespace game::timers {

std::optional<ItemNumber> start_sprite(Game& g, const SpriteSpec& s) {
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

void add_revival(Timers& t, ActorCountdown entry) { t.revivals.push_back(entry); }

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
