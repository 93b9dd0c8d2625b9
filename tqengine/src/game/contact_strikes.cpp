#include "tqengine/src/game/contact_strikes.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/touches.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/world/touching.hpp"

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

// The first pair met by each mover, found once for the tick: a heap's
// movers may each meet something.
class FirstMet {
 public:
  explicit FirstMet(const std::vector<Contact>& contacts) : contacts_(contacts) {
    order_.reserve(contacts.size());
    for (std::size_t k = 0; k < contacts.size(); ++k) order_.emplace_back(contacts[k].mover, k);
    std::sort(order_.begin(), order_.end());
  }
  std::optional<ItemNumber> of(ItemNumber mover) const {
    const auto at =
        std::lower_bound(order_.begin(), order_.end(), std::pair{mover, std::size_t{0}});
    if (at == order_.end() || at->first != mover) return std::nullopt;
    return contacts_[at->second].other;
  }

 private:
  const std::vector<Contact>& contacts_;
  std::vector<std::pair<ItemNumber, std::size_t>> order_;  // (mover, place), sorted
};

// Two pieces of one quantity meeting merge in the player's eyes: no blow.
bool same_quantity(const Item& mover, const Item* other) {
  return other != nullptr && other->stored.shape == mover.stored.shape &&
         family::is_quantity(mover.family);
}

// What the strikes of one tick share: what each mover met, and what the
// items touched before they moved, worked out once the first moved item
// asks (a tick whose items all stood still needs none of it).
struct Strikes {
  Game& g;
  const FirstMet met;
  const std::vector<collision::Settling>& settled;
  std::optional<collision::TouchedBefore> before;

  const collision::TouchedBefore& touched_before() {
    if (!before) before.emplace(g.world, settled);
    return *before;
  }
  void strike(const collision::Settling& was);
};

void Strikes::strike(const collision::Settling& was) {
  const Item* it = world::find(g.world, was.number);
  if (it == nullptr) return;
  const Moved d{std::int64_t{it->stored.x} - was.x, std::int64_t{it->stored.y} - was.y,
                std::int64_t{it->stored.z} - was.z};
  const auto other = met.of(was.number);
  if (other && g.scripts && !same_quantity(*it, world::find(g.world, *other))) {
    const std::uint16_t v = strike_value(d);
    call_event_with(g, was.number, intrinsics::item_event::kHit, *other, v);
    call_event_with(g, *other, intrinsics::item_event::kGotHit, was.number, v);
  }
  if (d.dx == 0 && d.dy == 0 && d.dz == 0) return;
  std::vector<ItemNumber> leave_out = touched_before().of(was);
  // The item met was struck above, or merges with the mover as one
  // quantity: the touch pass must not strike it again.
  if (other) leave_out.push_back(*other);
  std::vector<ItemNumber> now = touch_pass(g, was.number, leave_out, 0);
  const auto entry = g.contacts.entries.find(was.number);
  if (entry != g.contacts.entries.end()) entry->second.touching = std::move(now);
}

}  // namespace

bool strike_contacts(Game& g, TickScratch& scratch) {
  Strikes strikes{g, FirstMet(scratch.contacts), scratch.settled, std::nullopt};
  for (const collision::Settling& was : scratch.settled) strikes.strike(was);
  return true;
}

}  // namespace game
