#include "tqengine/src/game/touches.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/touching.hpp"

namespace game {

namespace {

// A move of this much or more along an axis is a jump, not a push.
constexpr std::int64_t kJump = 129;
constexpr ItemNumber kLastNpc = 255;

bool holds(std::span<const ItemNumber> list, ItemNumber n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// Starts the event on the item with (other, force) as its arguments, when
// the item's class has it.
void start_with(Game& g, ItemNumber item, std::uint32_t event, ItemNumber other,
                std::uint16_t force) {
  const Item* it = world::find(g.world, item);
  if (it == nullptr) return;
  ScriptState& s = *g.scripts;
  const std::uint32_t klass = procs::event_class(
      s.archive, item, it->stored, host::type_flag_word(*g.data, it->stored.shape), event);
  // Stacks hold 16-bit class numbers.
  if (klass > 0xFFFF) return;
  const auto offset = usecode::event_offset(s.archive, klass, event);
  if (!offset) return;
  const std::array<std::uint8_t, 2> self{static_cast<std::uint8_t>(item),
                                         static_cast<std::uint8_t>(item >> 8)};
  const std::array<std::uint8_t, 4> args{
      static_cast<std::uint8_t>(other), static_cast<std::uint8_t>(other >> 8),
      static_cast<std::uint8_t>(force), static_cast<std::uint8_t>(force >> 8)};
  procs::start(s.machine, static_cast<std::uint16_t>(klass), *offset, self, args);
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
    start_with(g, c, intrinsics::item_event::kGotHit, item, force);
    start_with(g, item, intrinsics::item_event::kHit, c, force);
  }
  bool released = false;
  for (const ItemNumber c : leave_out) {
    if (holds(now, c) || world::find(g.world, c) == nullptr) continue;
    call_event(g, c, intrinsics::item_event::kRelease);
    released = true;
  }
  if (released) call_event(g, item, intrinsics::item_event::kRelease);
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
