#include "tqengine/src/combat/collapses.hpp"

#include <vector>

#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/contents.hpp"

namespace combat {

namespace {

constexpr std::uint16_t kDropClears = itemflag::kContained | itemflag::kWorn;
constexpr std::uint16_t kBodyFlags = 0x0880;

// The item lies in the world at the point. It takes one new sequence number
// (it was held), so that it sorts as something newly put down there.
void drop_at(World& w, const WorldData& data, std::uint32_t index, const StoredItem& at) {
  const Item& item = w.item(index);
  const bool renew = item.holder.kind != holder::kWorld || item.off_map;
  StoredItem s = item.stored;
  s.x = at.x;
  s.y = at.y;
  s.z = at.z;
  s.flags = static_cast<std::uint16_t>(s.flags & ~kDropClears);
  // Replaced while still held, so that the move alone does not renew the
  // sequence; filed in the cells when it joins the world.
  world::replace_record(w, data, index, s);
  if (renew) world::renew_sequence(w, index);
  world::set_off_map_byte(w, index, false);
  world::set_holder(w, index, {holder::kWorld, 0});
}

}  // namespace

void collapse(Game& g, ItemNumber actor) {
  const Item* it = world::find(g.world, actor);
  if (it == nullptr || it->off_map) return;
  const StoredItem at = it->stored;
  for (const ItemNumber c : contents::children(g.world, actor)) {
    if (const auto index = world::index_of(g.world, c)) drop_at(g.world, *g.world_data, *index, at);
  }
  actor_down(g, actor);
  const auto body = world::stored_record(g.world, actor);
  if (!body) return;
  StoredItem s = *body;
  s.flags = static_cast<std::uint16_t>(s.flags | kBodyFlags);
  world::set_record_of(g.world, *g.world_data, actor, s);
}

bool collapse_dead(Game& g, game::TickScratch&) {
  for (const ItemNumber n : actors::take_death_queue(g.world)) collapse(g, n);
  return true;
}

}  // namespace combat
