/*
 * Starts an actor's combat turns and supplies the choices made within them. begin_turns clears
 * what the actor was doing and leaves a fresh combat record; find_target stores a foe in the
 * world's targets, and direction_to turns two positions into one of eight directions. stand_ready
 * starts an animation, while attack_or_wait either starts one or sets the record's wait. The
 * random choices share the world's generator, so adding or dropping a draw shifts the ones that
 * follow.
 */
#include "tqengine/src/combat/turns.hpp"

#include <array>
#include <cstdlib>

#include "tqengine/src/combat/roster.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/npc_stats.hpp"
#include "tqengine/src/world/touching.hpp"

namespace combat {

namespace {

constexpr std::uint64_t kFirstAttack = 47;
constexpr std::uint64_t kSecondAttack = 48;
constexpr std::uint32_t kShortWait = 60;
constexpr std::uint32_t kLongWait = 90;

actors::AnimData anim_data(const Game& g) { return {*g.world_data, g.data->anim}; }

// The process of the actor's cast event, 0 when its class has none or no
// process starts.
std::uint16_t start_cast(Game& g, ItemNumber actor) {
  const Item* it = world::find(g.world, actor);
  if (it == nullptr) return 0;
  // Scripts must be present here; begin_turns tests for them before calling.
  ScriptState& s = *g.scripts;
  const std::uint64_t flags = host::type_flag_word(*g.data, it->stored.shape);
  const std::uint32_t klass = procs::event_class(s.archive, actor, it->stored, flags, kCastEvent);
  // Stacks hold 16-bit class numbers.
  if (klass > 0xFFFF) return 0;
  const auto offset = usecode::event_offset(s.archive, klass, kCastEvent);
  if (!offset) return 0;
  // The actor's number is passed low byte first: 300 becomes 44, 1.
  const std::array<std::uint8_t, 2> self = {static_cast<std::uint8_t>(actor),
                                            static_cast<std::uint8_t>(actor >> 8)};
  const std::array<std::uint8_t, 2> no_argument = {0, 0};
  return procs::start(s.machine, static_cast<std::uint16_t>(klass), *offset, self, no_argument);
}

bool has_attack(const Game& g, std::uint32_t shape, std::uint64_t action) {
  const AnimAction* a = anim::action(g.data->anim, shape, action);
  if (a == nullptr) return false;
  // An action can be in the table with no frames in any direction, and then it does not count as
  // an attack.
  for (const auto& frames : a->directions) {
    if (!frames.empty()) return true;
  }
  return false;
}

void set_wait(World& w, CombatRecord& r) {
  r.wait = (w.rng.next() & 1) != 0 ? kLongWait : kShortWait;
}

// The centre of the item's footprint, halves truncated.
std::optional<std::array<std::int64_t, 2>> centre(const Game& g, ItemNumber n) {
  if (world::find(g.world, n) == nullptr) return std::nullopt;
  const auto box = world::box_in_world(g.world, n);
  if (!box) return std::nullopt;
  // Widening to 64 bits before adding keeps the sum of two large coordinates from overflowing.
  return std::array<std::int64_t, 2>{(std::int64_t{box->x1} + box->x0) / 2,
                                     (std::int64_t{box->y1} + box->y0) / 2};
}

}  // namespace

void begin_turns(Game& g, ItemNumber actor) {
  path::cancel_for(g, actor);
  world::cancel_waits_on(g, actor);
  std::uint16_t cast = 0;
  if (g.scripts) {
    // The old processes go before the cast starts, so that this sweep cannot end the new one.
    procs::terminate_matching(g.scripts->machine, actor, procs::kAnyType, 0);
    cast = start_cast(g, actor);
  }
  // Comes last because the record stores the cast's process number; 0 means no cast, also when
  // scripts are absent.
  fresh_record(g, actor, cast != 0 ? 1 : 0, cast);
}

bool find_target(Game& g, ItemNumber actor, std::int32_t radius) {
  const Item* self = world::find(g.world, actor);
  const NpcStats* stats = world::stats_of(g.npc_stats, actor);
  if (self == nullptr || stats == nullptr) return false;
  const std::array<ItemNumber, 1> first{targets(g.world, actor).first};
  const WorldPoint at{self->stored.x, self->stored.y, self->stored.z};
  const auto near = actors::nearby(g.world, at.x, at.y, radius, 0, 0, false);
  const auto may_attack = [&g](ItemNumber a, ItemNumber b) {
    return world::item_event_check(g, a, b);
  };
  const auto found =
      world::first_event_target(g.world, g.npc_stats, may_attack, world::without(near, first),
                                actor, stats->enemy_alignment, at);
  // On failure the actor keeps the target it had.
  if (!found) return false;
  set_target(g.world, actor, found->number);
  return true;
}

std::uint64_t direction_to(const Game& g, ItemNumber a, ItemNumber b) {
  const auto from = centre(g, a);
  const auto to = centre(g, b);
  if (!from || !to) return 0;
  const std::int64_t dx = (*to)[0] - (*from)[0];
  const std::int64_t dy = (*to)[1] - (*from)[1];
  const std::int64_t ax = std::llabs(dx);
  const std::int64_t ay = std::llabs(dy);
  // An axis wins when its distance is more than about twice the other; otherwise the result is
  // diagonal. With dx 10, dy 4 gives 2 (5 > 4), dy 6 gives 3, and dy 25 gives 4 (25 > 20). The
  // inner test tells which axis won.
  if (ax / 2 > ay || ay > 2 * ax) {
    if (2 * ax > ay) return dx > 0 ? 2 : 6;
    return dy > 0 ? 4 : 0;
  }
  if (dx > 0) return dy > 0 ? 3 : 1;
  if (dx < 0) return dy < 0 ? 7 : dy > 0 ? 5 : 1;
  // Reached when dx is 0 and neither axis won, that is, when the centres coincide.
  return 1;
}

void stand_ready(Game& g, ItemNumber actor, std::uint64_t direction) {
  const actors::AnimData d = anim_data(g);
  // The fallback depends on whether the ready stance really started, so the shape needs no
  // separate check beforehand.
  if (actors::start_animation(g.world, d, actor, actors::kCombatStandAction, direction).started) {
    return;
  }
  actors::start_animation(g.world, d, actor, actors::kStandAction, direction);
}

void attack_or_wait(Game& g, ItemNumber actor, CombatRecord& record) {
  const Item* it = world::find(g.world, actor);
  const std::uint32_t shape = it == nullptr ? 0 : it->stored.shape;
  const bool first = it != nullptr && has_attack(g, shape, kFirstAttack);
  const bool second = it != nullptr && has_attack(g, shape, kSecondAttack);
  if (!first && !second) {
    set_wait(g.world, record);
    return;
  }
  // An even draw waits, and set_wait draws again for the length; an odd draw attacks and leaves
  // the record's wait untouched.
  if ((g.world.rng.next() & 1) == 0) {
    set_wait(g.world, record);
    return;
  }
  std::uint64_t action = first ? kFirstAttack : kSecondAttack;
  // Draws only when the shape has both attacks; with one, that one is used.
  if (first && second) action = (g.world.rng.next() & 1) != 0 ? kSecondAttack : kFirstAttack;
  // The facing kept in the record comes first, then the one the actor shows now, then 0.
  const std::uint64_t direction =
      record.facing.value_or(actors::facing(g.world, g.data->anim, actor).value_or(0));
  actors::start_animation(g.world, anim_data(g), actor, action, direction);
}

}  // namespace combat
