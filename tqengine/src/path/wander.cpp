/*
 * Moves each wanderer between two states held in g.wanderers: a record with a walk steps a path
 * follower, one without counts down its pause. A tick first ends the wanderings that can no longer
 * go on, then advances those in the fast area that are not animating. Except when a map change
 * clears all records, a wandering ends through world::cancel_waits_on, which also finishes the
 * script process tied to it.
 */
#include "tqengine/src/path/wander.hpp"

#include <utility>
#include <vector>

#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/npc_stats.hpp"

namespace world {

void cancel_waits_on(Game& g, ItemNumber n) {
  const auto found = g.wanderers.find(n);
  if (found == g.wanderers.end()) return;
  const WanderRecord record = std::move(found->second);
  g.wanderers.erase(found);
  if (record.walk) path::follower_anim(*record.walk, {*g.world_data, g.data->anim}, g.world);
  if (g.scripts && record.pid != 0) procs::finish(g.scripts->machine, record.pid, 0);
}

}  // namespace world

namespace wander {

namespace {

constexpr std::uint32_t kTargetSteps = 21;  // 0 to 20 steps of 32 units
constexpr std::int32_t kTargetStep = 32;
constexpr std::uint32_t kPauseSpread = 91;  // pauses of 120 to 210 ticks
constexpr std::uint32_t kShortestPause = 120;

// The offset runs from -320 to 320: a draw of 25 gives 25 % 21 = 4, so 4 * 32 - 320 = -192. The
// sum is made in unsigned arithmetic, so a coordinate near the end of its range wraps instead of
// overflowing.
std::int32_t wrapping(std::int32_t at, std::uint32_t draw) {
  const std::int64_t offset = std::int64_t{kTargetStep} * (draw % kTargetSteps) - kReach;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at) +
                                   static_cast<std::uint64_t>(offset));
}

// An actor without stats counts as alive.
bool dead(const Game& g, ItemNumber n) {
  const NpcStats* stats = world::stats_of(g.npc_stats, n);
  return stats && stats->dead;
}

// Whether n's wandering goes on; it ends when n has left, fights, died or
// lost its waiting process.
bool still_wanders(const Game& g, ItemNumber n, const WanderRecord& record) {
  // A pid of 0 marks a wandering started without scripts, which has no process to lose.
  if (record.pid != 0 && g.scripts && !path::process_alive(g.scripts->machine, record.pid))
    return false;
  const Item* it = world::find(g.world, n);
  if (!it || it->off_map || combat::in_combat(g.world, n)) return false;
  return !dead(g, n);
}

// An idle wanderer whose pause is over walks to a random point near it.
void idle_tick(Game& g, ItemNumber n, const Item& it, WanderRecord& record) {
  if (record.countdown != 0) {
    --record.countdown;
    return;
  }
  // The first draw is for x and the second for y; swapping them would change where a given random
  // sequence leads.
  const std::uint32_t r1 = g.world.rng.next();
  const std::uint32_t r2 = g.world.rng.next();
  const WorldPoint target{wrapping(it.stored.x, r1), wrapping(it.stored.y, r2), it.stored.z};
  const auto facing = actors::facing(g.world, g.data->anim, n);
  record.walk = path::new_follower(n, target, 0, facing.value_or(0), record.pid);
}

void walk_tick(Game& g, WanderRecord& record, path::SearchWork& searches) {
  const actors::AnimData d{*g.world_data, g.data->anim};
  // kGoing also covers a follower waiting for search work, so the walk is kept. Arrival and
  // failure both lead to a new pause.
  if (path::step_follower(*record.walk, d, g.world, &searches) == path::kGoing) return;
  record.walk.reset();
  record.countdown = g.world.rng.next() % kPauseSpread + kShortestPause;
}

}  // namespace

void start(Game& g, ItemNumber n) {
  world::cancel_waits_on(g, n);
  std::uint16_t pid = 0;
  if (g.scripts)
    pid = procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, n, kWanderProcessType);
  // With a countdown of 0 the first walk is chosen on the first tick that reaches idle_tick,
  // without a pause before it.
  g.wanderers[n] = WanderRecord{std::nullopt, 0, pid};
}

void forget_all(Wanderers& wanderers) { wanderers.clear(); }

bool step_all(Game& g, game::TickScratch& scratch) {
  path::SearchWork searches{scratch.search_work};
  std::vector<ItemNumber> numbers;
  // The numbers are copied first because cancel_waits_on erases from the map during the loop.
  for (const auto& [n, record] : g.wanderers) numbers.push_back(n);
  for (const ItemNumber n : numbers) {
    const auto found = g.wanderers.find(n);
    if (found == g.wanderers.end()) continue;
    if (!still_wanders(g, n, found->second)) {
      world::cancel_waits_on(g, n);
      continue;
    }
    const Item& it = *world::find(g.world, n);
    if (it.fast_area != 1 || actors::is_animating(g.world, n)) continue;
    WanderRecord record = std::move(found->second);
    if (record.walk) {
      walk_tick(g, record, searches);
    } else {
      idle_tick(g, n, it, record);
    }
    g.wanderers[n] = std::move(record);
  }
  return true;
}

}  // namespace wander
