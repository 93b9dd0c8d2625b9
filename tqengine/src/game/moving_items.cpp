/*
 * Keeps the list of flying items together with a table from item number to list place, so that a
 * push or a stop finds its record without a search. Stopping only marks a record; marked ones are
 * erased in batches, after which the places are rebuilt. Table entries may go stale, so lookups go
 * through place_of, which checks the record itself.
 */
#include "tqengine/src/game/moving_items.hpp"

#include <algorithm>
#include <utility>

#include "tqengine/src/usecode/procs.hpp"

namespace game {

namespace {

constexpr std::size_t kItemNumbers = 0x10000;

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) { return world::wrapping_add(a, b); }

// Stores place + 1, so that 0 can mean none: the record at index 0 is entered as 1. Entries of
// items no longer listed are not cleared.
void index_from(MovingItems& m, std::size_t first) {
  if (first >= m.list.size()) return;
  if (m.places.size() != kItemNumbers) m.places.assign(kItemNumbers, 0);
  for (std::size_t i = first; i < m.list.size(); ++i) {
    if (m.list[i].stopped == 0) m.places[m.list[i].item] = static_cast<std::uint32_t>(i + 1);
  }
}

// Takes the stopped records out of the list, keeping the order of the rest.
void drop_stopped(MovingItems& m) {
  if (m.stopped == 0) return;
  std::erase_if(m.list, [](const MovingItem& r) { return r.stopped != 0; });
  m.stopped = 0;
  index_from(m, 0);
}

// A stale entry may point past a shortened list or at another item's record, so both are ruled out
// before the place is used.
std::optional<std::size_t> place_of(const MovingItems& m, ItemNumber item) {
  if (item >= m.places.size()) return std::nullopt;
  const std::uint32_t place = m.places[item];
  if (place == 0 || place > m.list.size()) return std::nullopt;
  const MovingItem& r = m.list[place - 1];
  if (r.item != item || r.stopped != 0) return std::nullopt;
  return place - 1;
}

// A process that finds no room is finished at once, so that it does not wait for a landing that
// will never report to it.
void add_waiter(Game& g, MovingItem& m, std::uint16_t pid) {
  if (m.pids.size() < kMaxFlightWaiters) {
    m.pids.push_back(pid);
  } else if (g.scripts) {
    procs::finish(g.scripts->machine, pid, 0);
  }
}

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
    if (pid) add_waiter(g, *m, *pid);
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
  // Appending moves no earlier record's index, so only the last place needs entering.
  index_from(g.moving_items, g.moving_items.list.size() - 1);
}

}  // namespace game

namespace game::moving_items {

// The pointer lasts only until the list next grows or is compacted.
MovingItem* find(MovingItems& m, ItemNumber item) {
  const auto place = place_of(m, item);
  return place ? &m.list[*place] : nullptr;
}

bool contains(const MovingItems& m, ItemNumber item) { return place_of(m, item).has_value(); }

std::vector<ItemNumber> numbers(const MovingItems& m) {
  std::vector<ItemNumber> out;
  out.reserve(m.list.size());
  for (const MovingItem& r : m.list) {
    if (r.stopped == 0) out.push_back(r.item);
  }
  return out;
}

void stop(Game& g, ItemNumber item) {
  const auto place = place_of(g.moving_items, item);
  if (!place) return;
  MovingItems& m = g.moving_items;
  // Stopped records stay in the list until they are half of it, so that a
  // stop costs the same however many items fly.
  MovingItem& found = m.list[*place];
  // Taken out before drop_stopped, which may erase the record and leave `found` dangling.
  const std::vector<std::uint16_t> pids = std::exchange(found.pids, {});
  found.stopped = 1;
  m.places[item] = 0;
  // With five records the first two stops only mark (2 and 4 are below 5); the third gives 6 and
  // compacts the list. A lone record goes at once.
  if (++m.stopped * 2 >= m.list.size()) drop_stopped(m);
  if (!g.scripts) return;
  // Through the machine, which keeps its unfinished processes indexed.
  for (const std::uint16_t pid : pids) procs::finish(g.scripts->machine, pid, 0);
}

// The places may stay as they are: with an empty list place_of rejects each of them.
void forget_all(MovingItems& m) {
  m.list.clear();
  m.stopped = 0;
}

void reindex(MovingItems& m) {
  m.stopped = 0;
  for (const MovingItem& r : m.list) m.stopped += r.stopped;
  // drop_stopped returns early when nothing is stopped, so the places must then be rebuilt
  // directly.
  if (m.stopped != 0) {
    drop_stopped(m);
  } else {
    index_from(m, 0);
  }
}

}  // namespace game::moving_items
