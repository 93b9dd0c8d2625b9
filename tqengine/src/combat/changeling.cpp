/*
 * Runs a changeling's turn as a state machine whose state lives in its combat record between
 * turns. changeling_turn branches on that state, and deciding either hands the turn to ordinary
 * fighting or starts an animation and stores the state to resume from. The combat turns make no
 * decision while an animation runs, so a state stored along with an animation is acted on once it
 * has ended. The disguise and hiding countdowns are set here but lowered by the combat turns.
 */
#include "tqengine/src/combat/changeling.hpp"

#include <algorithm>
#include <cstdlib>

#include "tqengine/src/combat/fighting.hpp"
#include "tqengine/src/combat/turns.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace combat {

namespace {

// The states of a changeling's record.
enum Kind : std::uint8_t {
  kDeciding = 0,
  kTakingDisguise = 1,
  kDisguised = 2,
  kRevealed = 3,
  // The values 4 and 5 are repeated in combat_turns.cpp, where they let an actor marked dead go on
  // taking turns; change them together.
  kHiding = 4,
  kStillHiding = 5,
  kRisen = 6,
};

constexpr std::uint64_t kLieDownAction = 20;
constexpr std::uint64_t kRiseAction = 21;
constexpr std::uint64_t kDisguiseAction = 22;
constexpr std::uint64_t kRevealAction = 23;
constexpr std::int64_t kNearAvatar = 2048;
constexpr std::uint16_t kDisguiseMap = 43;
constexpr std::int32_t kLookRadius = 600;
constexpr std::int32_t kWakeRadius = 160;
constexpr std::uint32_t kDisguiseTicks = 150;
constexpr std::uint32_t kHidingTicks = 750;

void start(Game& g, ItemNumber n, std::uint64_t action) {
  actors::start_animation(g.world, {*g.world_data, g.data->anim}, n, action, 0);
}

// 0 to 600 more ticks in steps of 30.
std::uint32_t spread(World& w) { return 30 * (w.rng.next() % 21); }

void set_dead(Game& g, ItemNumber n, bool dead) {
  if (n < g.npc_stats.size()) g.npc_stats[n].dead = dead;
}

// The actor's record takes the shape at frame 0; its last direction is
// forgotten, since the new shape's frames face otherwise.
void change_shape(Game& g, ItemNumber n, std::uint32_t shape) {
  auto s = world::stored_record(g.world, n);
  if (!s) return;
  s->shape = shape;
  s->frame = 0;
  world::set_record_of(g.world, *g.world_data, n, *s);
  world::change_actor(g.world, n, [](ActorState& a) { a.last_direction = 0; });
}

// Keeps a target that may still be attacked, falls back on the first one,
// or forgets both.
bool target_check(Game& g, ItemNumber n) {
  const CombatTargets now = targets(g.world, n);
  const ItemNumber t = now.current != 0 ? now.current : now.first;
  if (t != 0 && world::item_event_check(g, n, t)) {
    restore_targets(g.world, n, {t, now.first});
    return true;
  }
  // Without a current target t is already the first one and has just failed the check, so it is
  // not asked again.
  if (now.first != 0 && now.first != t && world::item_event_check(g, n, now.first)) {
    restore_targets(g.world, n, {now.first, now.first});
    return true;
  }
  restore_targets(g.world, n, {0, 0});
  return false;
}

void give_up(Game& g, ItemNumber n, CombatRecord& r, std::int64_t dist) {
  halt_actor(g, n, r);
  r.facing = 0;
  // The shape stays as it is until the turn after the animation, when kTakingDisguise swaps it.
  // The countdown comes to 150 to 750.
  if (dist < kNearAvatar || g.world.map() == kDisguiseMap) {
    start(g, n, kDisguiseAction);
    r.disguise = kDisguiseTicks + spread(g.world);
    r.changeling_kind = kTakingDisguise;
    return;
  }
  // While marked dead the actor is passed over by damage, and its turns go on only because of the
  // hiding state stored below.
  set_dead(g, n, true);
  start(g, n, kLieDownAction);
  r.hiding = kHidingTicks + spread(g.world);
  r.changeling_kind = kHiding;
}

void deciding(Game& g, ItemNumber n, CombatRecord& r, path::SearchWork* searches) {
  const Item* self = world::find(g.world, n);
  const Item* avatar = world::find(g.world, kAvatar);
  if (self == nullptr || avatar == nullptr) return;
  // The larger of the two axis distances: 300 by 2100 counts as 2100, which is not near.
  const std::int64_t dist = std::max(std::llabs(std::int64_t{self->stored.x} - avatar->stored.x),
                                     std::llabs(std::int64_t{self->stored.y} - avatar->stored.y));
  const std::uint32_t shape = self->stored.shape;
  if (shape == kDisguiseShape && r.disguise == 0) {
    halt_actor(g, n, r);
    change_shape(g, n, kChangelingShape);
    start(g, n, kRevealAction);
    r.changeling_kind = kRevealed;
    r.facing = 0;
    return;
  }
  if (!target_check(g, n)) {
    if (shape == kChangelingShape) return give_up(g, n, r, dist);
    if (find_target(g, n, kLookRadius)) return fighting_turn(g, n, r, searches);
    return attack_or_wait(g, n, r);
  }
  if (shape != kChangelingShape) return fighting_turn(g, n, r, searches);
  // An approach under way is kept up until its follower has aged, so the chance of giving up below
  // does not cut it short.
  if (r.follower && r.follower_age + 1 < kFollowerTurns + 1)
    return fighting_turn(g, n, r, searches);
  // The draw stands first, so it is taken at any distance.
  if (g.world.rng.next() % 8 == 0 || dist >= kNearAvatar) return give_up(g, n, r, dist);
  fighting_turn(g, n, r, searches);
}

void rise(Game& g, ItemNumber n, CombatRecord& r) {
  set_dead(g, n, false);
  start(g, n, kRiseAction);
  r.changeling_kind = kRisen;
  r.facing = 0;
}

void hiding(Game& g, ItemNumber n, CombatRecord& r) {
  r.changeling_kind = kStillHiding;
  // Once the countdown is at 0 the actor rises without its targets being checked or changed.
  if (r.hiding == 0 || target_check(g, n) || find_target(g, n, kWakeRadius)) rise(g, n, r);
}

}  // namespace

void changeling_turn(Game& g, ItemNumber n, CombatRecord& r, path::SearchWork* searches) {
  switch (r.changeling_kind) {
    case kRevealed:
    case kRisen:
      // Reset before deciding, which may store a new state that has to outlast this call.
      r.changeling_kind = kDeciding;
      deciding(g, n, r, searches);
      return;
    case kTakingDisguise:
      change_shape(g, n, kDisguiseShape);
      r.changeling_kind = kDisguised;
      r.facing = 0;
      return;
    case kHiding:
    case kStillHiding: hiding(g, n, r); return;
    default: deciding(g, n, r, searches); return;
  }
}

}  // namespace combat
