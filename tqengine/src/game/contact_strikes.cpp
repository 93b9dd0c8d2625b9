#include "tqengine/src/game/contact_strikes.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/touches.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"

namespace game {

namespace {

struct Moved {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  std::int64_t dz = 0;
};

// Sideways distances count a quarter (arithmetic shift), the height in full,
// and the largest of the three twice; halved.
std::uint16_t strike_value(const Moved& d) {
  const std::int64_t a = std::abs(d.dx >> 2);
  const std::int64_t b = std::abs(d.dy >> 2);
  const std::int64_t c = std::abs(d.dz);
  return static_cast<std::uint16_t>((a + b + c + std::max({a, b, c})) / 2);
}

std::optional<ItemNumber> first_met(const TickScratch& scratch, ItemNumber mover) {
  for (const Contact& c : scratch.contacts) {
    if (c.mover == mover) return c.other;
  }
  return std::nullopt;
}

// Two pieces of one quantity meeting merge in the player's eyes: no blow.
bool same_quantity(const Item& mover, const Item* other) {
  return other != nullptr && other->stored.shape == mover.stored.shape &&
         family::is_quantity(mover.family);
}

void strike_one(Game& g, const TickScratch& scratch, const collision::Settling& was) {
  const Item* it = world::find(g.world, was.number);
  if (it == nullptr) return;
  const Moved d{std::int64_t{it->stored.x} - was.x, std::int64_t{it->stored.y} - was.y,
                std::int64_t{it->stored.z} - was.z};
  std::vector<ItemNumber> leave_out = was.touching;
  if (const auto other = first_met(scratch, was.number)) {
    if (g.scripts && !same_quantity(*it, world::find(g.world, *other))) {
      const std::uint16_t v = strike_value(d);
      call_event_with(g, was.number, intrinsics::item_event::kHit, *other, v);
      call_event_with(g, *other, intrinsics::item_event::kGotHit, was.number, v);
    }
    // The item met was struck above, or merges with the mover as one
    // quantity: the touch pass must not strike it again.
    leave_out.push_back(*other);
  }
  if (d.dx == 0 && d.dy == 0 && d.dz == 0) return;
  std::vector<ItemNumber> now = touch_pass(g, was.number, leave_out, 0);
  const auto entry = g.contacts.entries.find(was.number);
  if (entry != g.contacts.entries.end()) entry->second.touching = std::move(now);
}

}  // namespace

bool strike_contacts(Game& g, TickScratch& scratch) {
  for (const collision::Settling& was : scratch.settled) strike_one(g, scratch, was);
  return true;
}

}  // namespace game
