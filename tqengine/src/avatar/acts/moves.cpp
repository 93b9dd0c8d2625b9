/*
 * Plays a move through the world without changing it, to tell whether the Avatar could make it.
 * The dry run takes each frame entry that advances and asks the collision code where that step
 * ends, carrying the point from one step to the next. The sidestep search runs it from places to
 * the left and right, and hands back a place for the caller to move the Avatar to.
 */
#include "tqengine/src/avatar/acts/moves.hpp"

#include <vector>

#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/step_lists.hpp"
#include "tqengine/src/world/steps.hpp"

namespace acts {

namespace {

// The entries a dry run of the action plays: those it would play when
// started now, and for a two-half action with a lead-in whose first half
// comes next, the last entry too, where the walk comes to rest.
std::vector<std::uint64_t> trial_steps(const AnimAction& act, std::uint64_t n,
                                       std::uint8_t half_toggle, bool same) {
  std::vector<std::uint64_t> steps = anim::step_sequence(act.flags, n, half_toggle, same);
  if ((act.flags & 1u) && (act.flags & 4u) && half_toggle == 0) steps.push_back(n - 1);
  return steps;
}

// k units along one axis of a unit step, wrapping like positions do.
std::int32_t along(std::int32_t k, std::int32_t unit) {
  return static_cast<std::int32_t>(std::int64_t{k} * unit);
}

}  // namespace

MoveCheck try_move(std::uint64_t current_action, std::uint8_t half_toggle, const ActsData& d,
                   const World& w, std::uint64_t action, std::uint64_t direction, WorldPoint& p) {
  const Item* me = world::find(w, kAvatar);
  if (!me) return MoveCheck::kBlocked;
  const AnimAction* act = anim::action(d.game.anim, me->stored.shape, action);
  const std::vector<AnimFrame>* entries =
      anim::frames(d.game.anim, me->stored.shape, action, direction);
  const auto unit = collision::direction_step(direction);
  // Past this check n is at least 1, which trial_steps relies on when it takes n - 1.
  if (!act || !entries || entries->empty() || !unit) return MoveCheck::kBlocked;

  const std::uint64_t n = entries->size();
  for (const std::uint64_t k : trial_steps(*act, n, half_toggle, current_action == action)) {
    if (k >= n || (*entries)[k].advance == 0) continue;
    const std::int32_t dist = collision::kAdvanceUnit * (*entries)[k].advance;
    const auto next = collision::step_target(w, kAvatar, p, dist * unit->dx, dist * unit->dy, true,
                                             collision::kClimb, collision::kNoFallLimit);
    if (!next) return MoveCheck::kBlocked;
    // The fall is measured from the previous step, not from the start: from z 40 a step to 24 goes
    // on, one to 23 is a drop. p then stays at the edge.
    if (std::int64_t{next->z} < std::int64_t{p.z} - kDropDepth) return MoveCheck::kDrop;
    p = *next;
  }
  return MoveCheck::kFree;
}

std::optional<WorldPoint> sidestep(const AvatarState& s, const ActsData& d, const World& w,
                                   std::uint64_t action, std::uint64_t direction, WorldPoint p,
                                   std::span<const std::int32_t> distances) {
  const auto left = collision::direction_step((direction + 6) % 8);
  const auto right = collision::direction_step((direction + 2) % 8);
  if (!left || !right) return std::nullopt;
  for (const std::int32_t k : distances) {
    // Both sides are tried at one distance before the next, so 16 and 32 give left 16, right 16,
    // left 32, right 32.
    for (const auto& side : {*left, *right}) {
      const WorldPoint place{world::wrapping_add(p.x, along(k, side.dx)),
                             world::wrapping_add(p.y, along(k, side.dy)), p.z};
      if (!collision::path_clear(w, d.world, kAvatar, p, place)) continue;
      // try_move advances the point it is given, so it gets a copy and the sidestep's own place is
      // returned.
      WorldPoint trial = place;
      if (try_move(s.current_action, s.half_toggle, d, w, action, direction, trial) ==
          MoveCheck::kFree) {
        return place;
      }
    }
  }
  return std::nullopt;
}

}  // namespace acts
