#include "tqengine/src/combat/blast.hpp"

#include <bitset>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/search.hpp"

namespace combat {

namespace {

constexpr std::uint32_t kFlameShape = 578;
constexpr std::int32_t kBlastReach = 160;
constexpr std::uint16_t kBlastType = 0x000C;

// Explosive items set each other off through the blows of their blasts.
// Past this many nested blasts the next ones wait for the outermost to
// finish, so that a long row of them does not grow the stack without end.
constexpr int kMaxNestedBlasts = 16;

struct PendingBlast {
  ItemNumber item = 0;
  bool destroy = false;
  Strike strike = nullptr;
};

struct BlastNesting {
  int depth = 0;
  std::vector<PendingBlast> pending;
  // The items with a blast in `pending` still to go off. Every blast within
  // reach strikes a waiting item again; queued each time, a heap of E
  // explosives would queue some E * E / 2 blasts that find their item gone.
  std::bitset<0x10000> waiting;
  std::size_t last_chain = 0;
};

thread_local BlastNesting nesting;

// A native process nobody runs, so that the flame can be waited on; 0
// without scripts.
std::uint16_t effect_process(Game& g) {
  if (!g.scripts) return 0;
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
}

void start_flame(Game& g, const WorldPoint& at) {
  const std::uint16_t pid = effect_process(g);
  const game::timers::SpriteSpec flame{kFlameShape, 20, 34, 1, 1, pid, at};
  if (!game::timers::start_sprite(g, flame) && pid != 0) procs::finish(g.scripts->machine, pid, 0);
}

// Everything within reach, the new flame included, except the item itself.
void strike_around(Game& g, ItemNumber n, const WorldPoint& at, Strike strike) {
  for (const ItemNumber o : search::items_in_square(g.world, at.x, at.y, kBlastReach)) {
    if (o == n) continue;
    const Item* item = world::find(g.world, o);
    if (!item || std::abs(std::int64_t{item->stored.z} - at.z) > kBlastReach ||
        world::is_off_map(g.world, o))
      continue;
    const std::uint8_t dir = blast_direction(item->stored.x - at.x, item->stored.y - at.y);
    const std::uint32_t r = g.world.rng.next();
    strike(g, o, 0, dir, static_cast<std::int32_t>(r % 6) + 6, kBlastType);
  }
}

void blow_up(Game& g, const PendingBlast& b) {
  const Item* item = world::find(g.world, b.item);
  if (!item) return;
  const WorldPoint at{item->stored.x, item->stored.y, item->stored.z};
  start_flame(g, at);
  const std::uint32_t r = g.world.rng.next();
  if (g.scripts)
    game::post_event(g, {GameEvent::Sound{.sound = static_cast<std::uint16_t>(r & 1 ? 158 : 31)}});
  if (b.destroy) world::destroy_item(g.world, *g.world_data, b.item);
  strike_around(g, b.item, at, b.strike);
}

}  // namespace

std::uint8_t blast_direction(std::int32_t dx, std::int32_t dy) {
  const std::int64_t ax = std::abs(std::int64_t{dx});
  const std::int64_t ay = std::abs(std::int64_t{dy});
  if (ax / 2 > ay || ay > 2 * ax) {
    if (2 * ax > ay) return dx > 0 ? 2 : 6;
    return dy > 0 ? 4 : 0;
  }
  if (dx > 0) return dy > 0 ? 3 : 1;
  if (dx < 0) return dy < 0 ? 7 : (dy > 0 ? 5 : 1);
  return 1;
}

void blast(Game& g, ItemNumber n, bool destroy, Strike strike) {
  if (nesting.depth >= kMaxNestedBlasts) {
    if (nesting.waiting.test(n)) return;
    nesting.waiting.set(n);
    nesting.pending.push_back({n, destroy, strike});
    return;
  }
  ++nesting.depth;
  blow_up(g, {n, destroy, strike});
  --nesting.depth;
  if (nesting.depth != 0) return;
  // Only the outermost blast gets here: the deferred ones go off in turn,
  // and may defer more behind them.
  for (std::size_t i = 0; i < nesting.pending.size(); ++i) {
    const PendingBlast next = nesting.pending[i];
    nesting.waiting.reset(next.item);
    ++nesting.depth;
    blow_up(g, next);
    --nesting.depth;
  }
  nesting.last_chain = nesting.pending.size();
  nesting.pending.clear();
}

std::size_t last_chain_queued() { return nesting.last_chain; }

}  // namespace combat
