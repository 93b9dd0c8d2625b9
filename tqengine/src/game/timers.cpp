#include "tqengine/src/game/timers.hpp"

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

void forget_all(Timers& t) { t.item_timers.clear(); }

}  // namespace game::timers
