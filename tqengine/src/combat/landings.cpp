/*
 * Settles the falls that ended in this tick. For a living actor the height of the fall decides
 * between a blow through damage and a soft landing, where an NPC plays an animation and the
 * Avatar's current act is interrupted. Whatever the item was, the processes waiting on it are
 * finished afterwards, so they go on when the landing has taken effect.
 */
#include "tqengine/src/combat/landings.hpp"

#include "tqengine/src/avatar/acts/reactions.hpp"
#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace combat {

namespace {

constexpr std::int32_t kHighestSafeFall = 79;
constexpr std::int32_t kDeadlyFall = 104;
constexpr std::uint16_t kFallBlow = blow::kDirect | blow::kNoRetaliation;
constexpr std::uint16_t kFallSound = 51;
constexpr std::uint64_t kLandAction = 16;
constexpr std::uint64_t kCombatStand = 15;

// Only living actors with a stats record feel a landing.
bool feels_landing(const Game& g, ItemNumber a) {
  const Item* it = world::find(g.world, a);
  return it != nullptr && it->stored.npc != 0 && a < g.npc_stats.size() && !g.npc_stats[a].dead;
}

void hurt(Game& g, ItemNumber a, std::int32_t height) {
  // An actor with no known facing is struck from direction 0; the attacker 0 means none.
  const std::uint64_t dir = actors::facing(g.world, g.data->anim, a).value_or(0);
  const std::int32_t amount = fall_damage(height, g.npc_stats[a].hit_points);
  damage(g, a, 0, dir, amount, kFallBlow);
  game::post_event(g, {GameEvent::Sound{.sound = kFallSound}});
}

// An NPC lands crouching and, in combat, rises into its fighting stance.
void play_landing(Game& g, ItemNumber a) {
  const auto dir = actors::facing(g.world, g.data->anim, a);
  if (!dir) return;
  const actors::AnimData d{*g.world_data, g.data->anim};
  const actors::AnimStart landed = actors::start_animation(g.world, d, a, kLandAction, *dir);
  if (!combat::in_combat(g.world, a)) return;
  if (!landed.started) {
    actors::start_animation(g.world, d, a, kCombatStand, *dir);
    return;
  }
  // Queued on the running landing animation, since starting the stance now would cut the landing
  // short.
  if (ActorAnimation* anim = g.world.animations.find(a)) anim->follow_up = {{kCombatStand, *dir}};
}

void land_softly(Game& g, ItemNumber a) {
  // Leaves a death animation running instead of replacing it with a landing.
  if (actors::last_action(g.world, a) == kDeathAction) return;
  actors::stop_animation(g.world, {*g.world_data, g.data->anim}, a);
  if (a != kAvatar) {
    play_landing(g, a);
  } else if (g.avatar) {
    acts::interrupt(*g.avatar);
  }
}

void land(Game& g, const Landing& l) {
  if (feels_landing(g, l.item)) {
    if (l.fall > kHighestSafeFall) {
      hurt(g, l.item, l.fall);
    } else {
      land_softly(g, l.item);
    }
  }
  // Without scripts there is no machine whose processes could be finished.
  if (!g.scripts) return;
  for (const std::uint16_t pid : l.pids) procs::finish(g.scripts->machine, pid, 0);
}

}  // namespace

// Heights of 80 to 103 cost a few points, with the division rounding down: 80 gives 2, 100 gives
// 7. From 104 on the damage equals all the hit points.
std::int32_t fall_damage(std::int32_t height, std::int32_t hit_points) {
  if (height <= kHighestSafeFall) return 0;
  if (height >= kDeadlyFall) return hit_points;
  return (height - 72) / 4;
}

bool land_all(Game& g, game::TickScratch& scratch) {
  for (const Landing& l : scratch.landings) land(g, l);
  return true;
}

}  // namespace combat
