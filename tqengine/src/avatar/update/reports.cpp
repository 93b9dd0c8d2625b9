/*
 * Carries out on the Game what the action handling left as reports in the Avatar's state: a hurt,
 * a launch, an exertion and a blow. Each function takes its report out and resets it before
 * acting, so one report has one effect and a call without a report does nothing. The action code
 * thereby needs only the state and the World, while damage, flight and practice happen here.
 */
#include "tqengine/src/avatar/update/reports.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/melee.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/game/vitals.hpp"

namespace avatar {

namespace {

constexpr std::int32_t kStepGravity = 2;
constexpr std::int32_t kRestGravity = 4;
constexpr std::uint16_t kFixedInPlace = 0x1000;  // stored flag of an item that never falls
constexpr std::uint16_t kHurtType = 0x80;        // neither armour nor dodging helps
constexpr std::int32_t kJumpOrClimb = 0;

// Falling from rest needs an Avatar that lies in the World and can fall.
bool can_fall(const Game& g) {
  const Item* it = world::find(g.world, acts::kAvatar);
  if (it == nullptr || !g.world_data->has_info(it->stored.shape)) return false;
  const ShapeInfo& info = g.world_data->info(it->stored.shape);
  return (info.flags & shapeflag::kRoofMap) == 0 && (it->stored.flags & kFixedInPlace) == 0 &&
         info.weight != 0;
}

// Holds a 64-bit sum at the 32-bit limits instead of letting it wrap.
std::int32_t saturated(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void take_hit(Game& g) {
  if (!g.avatar) return;
  const std::uint8_t pending = std::exchange(g.avatar->hit_pending, hit_pending::kNone);
  // The blocked step's direction is where the hurt came from.
  const std::uint64_t source = g.avatar->current_direction;
  // A sure hurt draws no random number; a possible one draws once and hurts on a multiple of 3,
  // about one time in three.
  const bool hurt = pending == hit_pending::kSure ||
                    (pending == hit_pending::kMaybe && g.world.rng.next() % 3 == 0);
  if (hurt) combat::damage(g, acts::kAvatar, 0, source, 1, kHurtType);
}

void take_launch(Game& g) {
  if (!g.avatar) return;
  // The velocity is cleared even when no launch is pending, so an old one can't leak into a later
  // fall.
  const WorldPoint v = std::exchange(g.avatar->launch, {});
  if (std::exchange(g.avatar->launch_pending, 0) == 0) return;
  if (v.x != 0 || v.y != 0 || v.z != 0) {
    // A launch with motion skips the check that a fall from rest has to pass.
    game::push_item(g, acts::kAvatar, {v.x, v.y, v.z}, kStepGravity, std::nullopt);
  } else if (can_fall(g)) {
    game::push_item(g, acts::kAvatar, {}, kRestGravity, std::nullopt);
  }
}

void take_exertion(Game& g) {
  if (!g.avatar) return;
  const std::int32_t kind = std::exchange(g.avatar->exertion_kind, -1);
  const std::int32_t value = std::exchange(g.avatar->exertion_value, 0);
  if (kind == -1 || g.npc_stats.size() <= acts::kAvatar) return;
  // A value of 3 practises strength by 5 and dexterity by 10.
  if (kind == kJumpOrClimb) {
    game::vitals::practice(g, game::vitals::kStrength, saturated(std::int64_t{value} + 2));
    game::vitals::practice(g, game::vitals::kDexterity, saturated(2 * std::int64_t{value} + 4));
    return;
  }
  // Both draws come before either counter's own chance to grow.
  const std::uint32_t r1 = g.world.rng.next();
  const std::uint32_t r2 = g.world.rng.next();
  // The low bit of each draw makes this 1 or 2 for strength and 2 or 3 for dexterity.
  game::vitals::practice(g, game::vitals::kStrength, static_cast<std::int32_t>(1 + (r1 & 1)));
  game::vitals::practice(g, game::vitals::kDexterity, static_cast<std::int32_t>(2 + (r2 & 1)));
}

// A blow that strikes marks the running action, and its later entries then report no further
// attack; after a miss they still can.
void take_attack(Game& g) {
  if (!g.avatar || std::exchange(g.avatar->attack_pending, 0) == 0) return;
  const std::uint64_t direction = g.avatar->attack_direction;
  const std::uint32_t reach = g.avatar->attack_reach;
  const bool struck = combat::melee(g, acts::kAvatar, direction, reach);
  // The blow may have changed the Avatar's state, or ended it.
  if (struck && g.avatar && g.avatar->running) g.avatar->running->attack_landed = 1;
}

}  // namespace avatar
