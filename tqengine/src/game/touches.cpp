#include "tqengine/src/game/touches.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/world/touching.hpp"

namespace game {

namespace {

// A move of this much or more along an axis is a jump, not a push.
constexpr std::int64_t kJump = 129;

constexpr std::size_t kNumbers = 0x10000;  // every ItemNumber

// Whether a list holds a number: a long list is marked once in a map of
// every number, since a heap's touch lists run to its size and each is
// asked about every item of another.
class Holds {
 public:
  explicit Holds(std::span<const ItemNumber> list) : list_(list) {
    constexpr std::size_t kShort = 16;
    if (list.size() <= kShort) return;
    marks_.assign(kNumbers / 64, 0);
    for (const ItemNumber n : list) marks_[n / 64] |= std::uint64_t{1} << (n % 64);
  }
  bool operator()(ItemNumber n) const {
    if (!marks_.empty()) return (marks_[n / 64] >> (n % 64) & 1) != 0;
    return std::find(list_.begin(), list_.end(), n) != list_.end();
  }

 private:
  std::span<const ItemNumber> list_;
  std::vector<std::uint64_t> marks_;
};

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
  const Holds left_out(leave_out);
  for (const ItemNumber c : now) {
    if (left_out(c)) continue;
    call_event_with(g, c, intrinsics::item_event::kGotHit, item, force);
    call_event_with(g, item, intrinsics::item_event::kHit, c, force);
  }
  // Those left out that are still in the World and touch it no more.
  const Holds touching(now);
  bool any_ended = false;
  for (const ItemNumber c : leave_out) {
    if (touching(c) || !world::index_of(g.world, c)) continue;
    call_event(g, c, intrinsics::item_event::kRelease);
    any_ended = true;
  }
  if (any_ended) call_event(g, item, intrinsics::item_event::kRelease);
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
