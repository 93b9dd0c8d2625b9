/*
 * Decides what a fighting NPC does in one turn. fighting_turn picks a target, works out the way to
 * it and then either strikes or walks closer. The CombatRecord carries the state from turn to
 * turn: the way the actor faces, its follower with its age, and the wait set when a decision ends.
 * Turning, walking and striking share the facing, so a walk leaves it where the next strike starts
 * to turn from. A strike drops the follower, and a later approach makes a new one.
 */
#include "tqengine/src/combat/fighting.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "tqengine/src/combat/melee.hpp"
#include "tqengine/src/combat/turns.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/search.hpp"

namespace combat {

namespace {

constexpr std::int32_t kSearchHalfWidth = 768;
constexpr std::uint32_t kShooterShape = 411;
constexpr std::uint32_t kSpawnShape = 413;
constexpr std::int32_t kSpawnNear = 1024;
constexpr std::size_t kSpawnCap = 3;
constexpr std::uint16_t kFlag0010 = 0x0010;
constexpr std::int32_t kDefaultDexterity = 10;
constexpr std::int32_t kDexterityBase = 25;

actors::AnimData anim_data(const Game& g) { return {*g.world_data, g.data->anim}; }

// The larger of the two axis distances, widened to 64 bits so that the subtraction cannot
// overflow: offsets of 300 and -500 give 500.
std::int64_t chebyshev(const StoredItem& a, const StoredItem& b) {
  return std::max(std::llabs(std::int64_t{a.x} - b.x), std::llabs(std::int64_t{a.y} - b.y));
}

// The nearest qualifying enemy around the actor, the smaller number on equal
// distances.
std::optional<ItemNumber> search_target(const Game& g, ItemNumber n) {
  const Item* self = world::find(g.world, n);
  const NpcStats* stats = world::stats_of(g.npc_stats, n);
  if (self == nullptr || stats == nullptr) return std::nullopt;
  std::optional<ItemNumber> best;
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (const ItemNumber c :
       search::items_in_square(g.world, self->stored.x, self->stored.y, kSearchHalfWidth)) {
    const Item* it = world::find(g.world, c);
    const NpcStats* other = world::stats_of(g.npc_stats, c);
    if (it == nullptr || other == nullptr || !world::item_event_check(g, n, c)) continue;
    if ((stats->enemy_alignment & other->alignment) == 0) continue;
    const std::int64_t d = chebyshev(self->stored, it->stored);
    // best is read on a tie, which cannot happen while it is empty: no distance between 32-bit
    // positions equals the starting maximum.
    if (d < best_distance || (d == best_distance && c < *best)) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

// The current target while it may be attacked, else the first, else the
// nearest enemy; none leaves the actor waiting with no current target.
std::optional<ItemNumber> choose_target(Game& g, ItemNumber n, CombatRecord& r) {
  const CombatTargets t = targets(g.world, n);
  if (t.current != 0 && world::item_event_check(g, n, t.current)) return t.current;
  if (t.first != 0 && world::item_event_check(g, n, t.first)) {
    change_target(g.world, n, t.first);
    return t.first;
  }
  if (const auto found = search_target(g, n)) {
    change_target(g.world, n, *found);
    return found;
  }
  // Reached when neither known target may be attacked and the search found nobody; an actor out of
  // combat keeps its targets as they are.
  if (in_combat(g.world, n)) change_target(g.world, n, 0);
  r.follower.reset();
  r.wait = kNoTargetWait;
  return std::nullopt;
}

bool in_reach(Game& g, ItemNumber n, std::uint64_t d, ItemNumber target) {
  const Item* it = world::find(g.world, n);
  if (it == nullptr) return false;
  const auto* entries = anim::frames(g.data->anim, it->stored.shape, kAttackAction, d);
  if (entries == nullptr || entries->empty()) return false;
  // Starts at 1, so one step is tried even when no entry strikes a blow. Entries with reaches 0, 2
  // and 0 try steps 1 and 2, and the target counts when find_melee_target picks it, not something
  // else, at one of them.
  std::uint32_t m = 1;
  for (const AnimFrame& e : *entries) m = std::max(m, reach_of(e));
  for (std::uint32_t k = 1; k <= m; ++k) {
    if (find_melee_target(g, n, d, k) == target) return true;
  }
  return false;
}

// Live creatures of the spawned shape within the distance on every axis.
std::size_t spawn_near(const Game& g, const StoredItem& at) {
  return world::count_near(g.world, g.npc_stats,
                           search::items_in_square(g.world, at.x, at.y, kSpawnNear), kSpawnShape,
                           {at.x, at.y, at.z}, kSpawnNear);
}

// The shooter sometimes attacks from afar while few of its spawn are about.
bool strikes_anyway(Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  if (it == nullptr || it->stored.shape != kShooterShape) return false;
  // The shape is tested first, so other creatures take no draw here, and the count is made for the
  // one turn in ten that passes.
  if (g.world.rng.next() % 10 != 0) return false;
  return spawn_near(g, it->stored) < kSpawnCap;
}

// Does one thing per turn: takes up the stance if no facing is known, turns by one eighth, or
// attacks once it faces the target.
void strike(Game& g, ItemNumber n, CombatRecord& r, std::uint64_t d) {
  r.follower.reset();
  if (!r.facing) {
    stand_ready(g, n, d);
    r.facing = d;
    return;
  }
  if (*r.facing != d) {
    const std::uint64_t from = *r.facing % 8;
    const std::uint64_t e = (d + 8 - from) % 8;
    // Turns the shorter way, with a half turn going upward. From 1 to 5 e is 4 and the next facing
    // is 2; from 1 to 6 e is 5 and the next is 0.
    const std::uint64_t next = e < 5 ? (from + 1) % 8 : (from + 7) % 8;
    stand_ready(g, n, next);
    r.facing = next;
    return;
  }
  if (!actors::start_animation(g.world, anim_data(g), n, kAttackAction, d).started) {
    r.wait = kNoAttackWait;
    return;
  }
  const NpcStats* stats = world::stats_of(g.npc_stats, n);
  const std::int32_t dex = stats != nullptr ? stats->dexterity : kDefaultDexterity;
  r.strike = 1;
  r.struck = 0;
  r.wait_through = 1;
  // Dexterity 10 waits 45 and 15 waits 30; from 25 up the wait is 0, as the negative product must
  // not reach the unsigned field.
  r.wait = static_cast<std::uint32_t>(std::max(0, 3 * (kDexterityBase - dex)));
}

std::int32_t extent(const Game& g, ItemNumber n) {
  const auto box = world::box_in_world(g.world, n);
  if (!box) return 0;
  return std::max(box->x1 - box->x0, box->y1 - box->y0);
}

void approach(Game& g, ItemNumber n, CombatRecord& r, ItemNumber target,
              path::SearchWork* searches) {
  const Item* self = world::find(g.world, n);
  const Item* t = world::find(g.world, target);
  const std::uint32_t shape = self != nullptr ? self->stored.shape : 0;
  // A target with this flag is not walked up to, except by the two shapes named here.
  if (t != nullptr && (t->stored.flags & kFlag0010) != 0 && shape != kShooterShape &&
      shape != kSpawnShape) {
    r.follower.reset();
    attack_or_wait(g, n, r);
    return;
  }
  ++r.follower_age;
  // The follower keeps the position the target had when it was made, so renewing it picks up a
  // target that has moved. The age is raised first, which puts the renewal on the fifteenth turn.
  if (r.follower_age > kFollowerTurns || !r.follower) {
    if (t == nullptr) return;
    // The larger actor sets the distance to stop at: extents of 64 and 96 give 64.
    const std::int32_t radius = std::max(extent(g, n), extent(g, target)) - 32;
    r.follower = path::new_follower(n, {t->stored.x, t->stored.y, t->stored.z}, radius, 0, 0);
    r.follower_age = 0;
  }
  const path::Progress p = path::step_follower(*r.follower, anim_data(g), g.world, searches);
  r.facing = r.follower->last_direction;
  if (p == path::kGoing) return;
  r.follower.reset();
  r.wait = kWalkEndWait;
}

}  // namespace

// The reach sits in bits 2 to 4: flags of 0x14 give 5.
std::uint32_t reach_of(const AnimFrame& entry) { return (entry.frame_flags >> 2) & 7u; }

void halt_actor(Game& g, ItemNumber n, CombatRecord& r) {
  r.follower.reset();
  path::cancel_for(g, n);
  if (g.scripts) procs::terminate_matching(g.scripts->machine, n, procs::kAnyType, 0);
}

void fighting_turn(Game& g, ItemNumber n, CombatRecord& r, path::SearchWork* searches) {
  const auto target = choose_target(g, n, r);
  if (!target) return;
  const std::uint64_t d = direction_to(g, n, *target);
  // strikes_anyway may take a draw, and is asked only when the target is out of reach.
  if (in_reach(g, n, d, *target) || strikes_anyway(g, n)) {
    strike(g, n, r, d);
  } else {
    approach(g, n, r, *target, searches);
  }
}

}  // namespace combat
