#include "tqengine/src/game/moving_items.hpp"

#include <algorithm>

#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/waiters.hpp"

namespace game {

namespace {

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) { return world::wrapping_add(a, b); }

}  // namespace

void push_item(Game& g, ItemNumber item, Velocity v, std::int32_t gravity,
               std::optional<std::uint16_t> pid) {
  const Item* it = world::find(g.world, item);
  if (it == nullptr || it->holder.kind != holder::kWorld) {
    if (pid && g.scripts) procs::finish(g.scripts->machine, *pid, 0);
    return;
  }
  if (MovingItem* m = moving_items::find(g.moving_items, item)) {
    m->vx = wrapping_sum(m->vx, v.vx);
    m->vy = wrapping_sum(m->vy, v.vy);
    m->vz = wrapping_sum(m->vz, v.vz);
    m->gravity = std::max(m->gravity, gravity);
    if (pid) m->pids.push_back(*pid);
    return;
  }
  MovingItem fresh;
  if (pid) fresh.pids.push_back(*pid);
  fresh.vx = v.vx;
  fresh.vy = v.vy;
  fresh.vz = v.vz;
  fresh.gravity = gravity;
  fresh.top_z = it->stored.z;
  fresh.item = item;
  g.moving_items.list.push_back(std::move(fresh));
}

}  // namespace game

namespace game::moving_items {

MovingItem* find(MovingItems& m, ItemNumber item) {
  const auto found = std::find_if(m.list.begin(), m.list.end(),
                                  [&](const MovingItem& r) { return r.item == item; });
  return found == m.list.end() ? nullptr : &*found;
}

bool contains(const MovingItems& m, ItemNumber item) {
  return std::any_of(m.list.begin(), m.list.end(),
                     [&](const MovingItem& r) { return r.item == item; });
}

std::vector<ItemNumber> numbers(const MovingItems& m) {
  std::vector<ItemNumber> out;
  out.reserve(m.list.size());
  for (const MovingItem& r : m.list) out.push_back(r.item);
  return out;
}

void stop(Game& g, ItemNumber item) {
  const auto found = std::find_if(g.moving_items.list.begin(), g.moving_items.list.end(),
                                  [&](const MovingItem& r) { return r.item == item; });
  if (found == g.moving_items.list.end()) return;
  const std::vector<std::uint16_t> pids = std::move(found->pids);
  g.moving_items.list.erase(found);
  if (!g.scripts) return;
  world::release_waiters(pids, g.scripts->machine.processes);
}

void forget_all(MovingItems& m) { m.list.clear(); }

}  // namespace game::moving_items
