#include "tqengine/src/combat/explode.hpp"

#include <cstdlib>
#include <optional>
#include <vector>

#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/turns.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/touching.hpp"

namespace combat {

namespace {

constexpr std::uint32_t kFlameShape = 578;
constexpr std::int32_t kBlastReach = 160;
constexpr std::uint16_t kBlastType = 0x000C;
constexpr std::uint16_t kBoltType = 0x00A8;
constexpr std::uint32_t kGhostShape = 411;
constexpr std::uint32_t kCharmShape = 289;  // lights up when a ghost is struck near it
constexpr std::uint32_t kSparkShape = 480;
constexpr std::uint16_t kLightningBolt = 0x0E1;

// Explosive items set each other off through combat::damage. Past this many
// nested blasts the next ones wait for the outermost to finish, so that a
// long row of them does not grow the stack without end.
constexpr int kMaxNestedBlasts = 16;

struct PendingBlast {
  ItemNumber item = 0;
  bool destroy = false;
};

struct BlastNesting {
  int depth = 0;
  std::vector<PendingBlast> pending;
};

thread_local BlastNesting nesting;

// A native process nobody runs, so that the effect can be waited on; 0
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

void strike_around(Game& g, ItemNumber n, const WorldPoint& at) {
  for (const ItemNumber o : search::items_in_square(g.world, at.x, at.y, kBlastReach)) {
    if (o == n) continue;
    const Item* item = world::find(g.world, o);
    if (!item || std::abs(std::int64_t{item->stored.z} - at.z) > kBlastReach ||
        world::is_off_map(g.world, o))
      continue;
    const std::uint8_t dir = blast_direction(item->stored.x - at.x, item->stored.y - at.y);
    const std::uint32_t r = g.world.rng.next();
    damage(g, o, 0, dir, static_cast<std::int32_t>(r % 6) + 6, kBlastType);
  }
}

void blow_up(Game& g, ItemNumber n, bool destroy) {
  const Item* item = world::find(g.world, n);
  if (!item) return;
  const WorldPoint at{item->stored.x, item->stored.y, item->stored.z};
  start_flame(g, at);
  const std::uint32_t r = g.world.rng.next();
  if (g.scripts)
    game::post_event(g, {GameEvent::Sound{.sound = static_cast<std::uint16_t>(r & 1 ? 158 : 31)}});
  if (destroy) world::destroy_item(g.world, *g.world_data, n);
  strike_around(g, n, at);
}

const NpcStats* living_stats(const Game& g, ItemNumber n) {
  const NpcStats* s = world::stats_of(g.npc_stats, n);
  return s && !s->dead ? s : nullptr;
}

bool is_actor(const Game& g, ItemNumber n) {
  const Item* item = world::find(g.world, n);
  return item && item->stored.npc != 0;
}

bool undead_shape(std::uint32_t shape) {
  const CreatureType* row = creature_type(shape);
  return row && (row->defence_flags & defence::kUndead) != 0;
}

// The lightning's flash and thunder; without scripts only the draw is taken.
void flash(Game& g) {
  if (g.scripts) game::call_intrinsic(g, kLightningBolt, {});
  const std::uint32_t r = g.world.rng.next();
  static constexpr std::uint16_t kThunder[] = {91, 94, 96};
  if (g.scripts) game::post_event(g, {GameEvent::Sound{.sound = kThunder[r % 3], .item = kAvatar}});
}

// A ghost struck near a charm leaves a spark where it stood and lights the
// charm.
void spark_at_ghost(Game& g, ItemNumber ghost, ItemNumber charm) {
  const auto record = world::stored_record(g.world, ghost);
  if (!record || record->shape != kGhostShape) return;
  const game::timers::SpriteSpec spark{
      kSparkShape, 0, 9, 1, 1, 0, {record->x, record->y, record->z}};
  game::timers::start_sprite(g, spark);
  if (auto lit = world::stored_record(g.world, charm)) {
    lit->frame = 1;
    world::set_record_of(g.world, *g.world_data, charm, *lit);
  }
}

// Strikes every living undead around the Avatar with the picked one's hit
// points; true when one was struck.
bool strike_undead(Game& g, std::int32_t amount, const Item& avatar) {
  const std::int32_t w = avatar.stored.x - avatar.x0;
  const std::int32_t d = avatar.stored.y - avatar.y0;
  const std::int32_t x = avatar.stored.x;
  const std::int32_t y = avatar.stored.y;
  std::optional<ItemNumber> charm;
  for (const ItemNumber k : actors::nearby(g.world, x, y, 2048, w, d, false)) {
    const Item* item = world::find(g.world, k);
    if (item && item->stored.shape == kCharmShape) {
      charm = k;
      break;
    }
  }
  bool struck = false;
  for (const ItemNumber m : actors::nearby(g.world, x, y, 768, w, d, false)) {
    if (m == kAvatar || !is_actor(g, m) || !living_stats(g, m)) continue;
    if (!undead_shape(world::find(g.world, m)->stored.shape)) continue;
    damage(g, m, kAvatar, direction_to(g, kAvatar, m), amount, kBoltType);
    struck = true;
    if (charm) spark_at_ghost(g, m, *charm);
  }
  return struck;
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

void explode(Game& g, ItemNumber n, bool destroy) {
  if (nesting.depth >= kMaxNestedBlasts) {
    nesting.pending.push_back({n, destroy});
    return;
  }
  ++nesting.depth;
  blow_up(g, n, destroy);
  --nesting.depth;
  if (nesting.depth != 0) return;
  // Only the outermost blast gets here: the deferred ones go off in turn,
  // and may defer more behind them.
  for (std::size_t i = 0; i < nesting.pending.size(); ++i) {
    const PendingBlast next = nesting.pending[i];
    ++nesting.depth;
    blow_up(g, next.item, next.destroy);
    --nesting.depth;
  }
  nesting.pending.clear();
}

void targeted_effect(Game& g, ItemNumber picked) {
  if (picked == kAvatar || !is_actor(g, picked)) return;
  const NpcStats* stats = world::stats_of(g.npc_stats, picked);
  const Item* avatar = world::find(g.world, kAvatar);
  if (!stats || !avatar) return;
  const std::int32_t amount = stats->hit_points;
  if (undead_shape(world::find(g.world, picked)->stored.shape)) {
    if (!strike_undead(g, amount, *avatar)) return;
  } else {
    if (stats->dead || stats->immortal || stats->flag_a0 /* unhurt */) return;
    if (g.world.rng.next() % 10 != 0) return;
    damage(g, picked, kAvatar, direction_to(g, kAvatar, picked), amount, kBoltType);
  }
  flash(g);
}

}  // namespace combat
