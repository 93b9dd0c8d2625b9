#include "tqengine/src/game/touches.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/touching.hpp"

namespace game {

namespace {

// A move of this much or more along an axis is a jump, not a push.
constexpr std::int64_t kJump = 129;

bool holds(std::span<const ItemNumber> list, ItemNumber n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// The force of a short move from q to p: the sideways distances count a
// quarter, the height in full, and the largest of the three twice, halved.
std::uint16_t force_of(WorldPoint q, WorldPoint p) {
  const std::int64_t a = std::abs((std::int64_t{p.x} - q.x) >> 2);
  const std::int64_t b = std::abs((std::int64_t{p.y} - q.y) >> 2);
  const std::int64_t c = std::abs(std::int64_t{q.z} - p.z);
  return static_cast<std::uint16_t>((a + b + c + std::max({a, b, c})) / 2);
}

bool is_jump(WorldPoint q, WorldPoint p) {
  return std::max({std::abs(std::int64_t{p.x} - q.x), std::abs(std::int64_t{p.y} - q.y),
                   std::abs(std::int64_t{p.z} - q.z)}) >= kJump;
}

}  // namespace

void track_movement(Game& g, ItemNumber actor) {
  const Item* it = world::find(g.world, actor);
  if (it == nullptr || it->off_map) {
    contacts::forget(g.contacts, actor);
    return;
  }
  const WorldPoint p{it->stored.x, it->stored.y, it->stored.z};
  const auto found = g.contacts.entries.find(actor);
  if (found == g.contacts.entries.end()) {
    contacts::remember(g, actor);
    return;
  }
  if (found->second.at == p) return;
  ContactEntry last = std::move(found->second);
  g.contacts.entries.erase(found);
  if (g.scripts) call_event(g, actor, intrinsics::item_event::kJustMoved);
  if (is_jump(last.at, p)) {
    contacts::remember(g, actor);
    return;
  }
  std::vector<ItemNumber> now = touch_pass(g, actor, last.touching, force_of(last.at, p));
  g.contacts.entries[actor] = ContactEntry{p, std::move(now)};
}

std::vector<ItemNumber> touch_pass(Game& g, ItemNumber item, std::span<const ItemNumber> leave_out,
                                   std::uint16_t force) {
  std::vector<ItemNumber> now = collision::touching_items(g.world, item);
  if (!g.scripts) return now;
  for (const ItemNumber c : now) {
    if (holds(leave_out, c)) continue;
    call_event_with(g, c, intrinsics::item_event::kGotHit, item, force);
    call_event_with(g, item, intrinsics::item_event::kHit, c, force);
  }
  const std::vector<ItemNumber> ended = world::present_except(g.world, leave_out, now);
  for (const ItemNumber c : ended) call_event(g, c, intrinsics::item_event::kRelease);
  if (!ended.empty()) call_event(g, item, intrinsics::item_event::kRelease);
  return now;
}

bool track_fast_area_actors(Game& g, TickScratch&) {
  for (ItemNumber n = 2; n <= kLastNpc; ++n) {
    const Item* it = world::find(g.world, n);
    if (it != nullptr && it->fast_area == 1) {
      track_movement(g, n);
    } else {
      contacts::forget(g.contacts, n);
    }
  }
  return true;
}

}  // namespace game
