#include "tqengine/src/avatar/acts/queueing.hpp"

#include <algorithm>
#include <cstdlib>

#include "tqengine/src/avatar/acts/moves.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/steps.hpp"

namespace acts {

namespace {

// A careful step that would end this far below where it began is a drop.
// A jump to a point reaches strength times this far along x or y.
constexpr int kJumpReachShift = 5;

void push(AvatarState& s, std::uint64_t action) { s.queue.push_back({action, std::nullopt}); }
void push(AvatarState& s, std::uint64_t action, std::uint64_t direction) {
  s.queue.push_back({action, direction});
}

bool is_running(std::uint64_t a) { return a == action::kRun || a == action::kRunningJump; }

// Bits 0 and 2, or bits 1 and 3, of a support mask: a diagonal pair of
// quarters holds the Avatar.
bool diagonal_quarters(std::uint8_t mask) {
  using namespace collision::quarter;
  return (mask & (kNorthEast | kSouthWest)) == (kNorthEast | kSouthWest) ||
         (mask & (kSouthEast | kNorthWest)) == (kSouthEast | kNorthWest);
}

// Whether the jump `a` in the facing direction lands somewhere the Avatar
// can stand, under the climbing rules in force.
bool jump_lands(const AvatarState& s, const ActsData& d, const World& w, std::uint64_t a) {
  if (!w.classic_climbing)
    return collision::can_stand(w, d.world, d.game.anim, kAvatar, a, s.facing).has_value();
  const auto end = collision::anim_end(w, d.world, d.game.anim, kAvatar, a, s.facing, true);
  return end && diagonal_quarters(collision::support_quarters(w, d.world, kAvatar, *end, false));
}

// A jump toward the pointer: to the point when it is near enough and lies
// on something to land on, else a look around.
void jump_toward_pointer(AvatarState& s, const World& w, const AvatarInput& in) {
  const Item* avatar = world::find(w, kAvatar);
  bool reachable = avatar == nullptr;
  if (avatar) {
    const std::int64_t far = std::max(std::llabs(std::int64_t{in.target_x} - avatar->stored.x),
                                      std::llabs(std::int64_t{in.target_y} - avatar->stored.y));
    const Item* target = world::find(w, in.target_item);
    reachable = (far >> kJumpReachShift) <= s.strength && target && target->walkable;
  }
  if (!reachable) {
    for (std::uint64_t a :
         {action::kTurnLeft, action::kStand, action::kTurnRight, action::kStand, action::kStand})
      push(s, a);
    return;
  }
  s.jump_target_set = 1;
  s.jump_target = {in.target_x, in.target_y, in.target_z};
  push(s, action::kJumpToPoint);
  push(s, action::kStand);
}

// A standing jump: the shortest of the jumps that lands, in place, or one
// toward the pointer.
void standing_jump(AvatarState& s, const ActsData& d, const World& w, const AvatarInput& in) {
  for (std::uint64_t a = action::kFirstJump; a <= action::kLastJump; ++a) {
    if (jump_lands(s, d, w, a)) {
      push(s, a);
      push(s, action::kStand);
      return;
    }
  }
  if (!in.walk || in.careful) {
    push(s, action::kJumpInPlace);
    push(s, action::kStand);
  } else if (in.target_valid) {
    jump_toward_pointer(s, w, in);
  } else {
    // The jump keeps its last target point but does not aim at it.
    s.jump_target_set = 0;
    s.jump_target = {in.target_x, in.target_y, in.target_z};
    push(s, action::kJumpToPoint);
    push(s, action::kStand);
  }
}

}  // namespace

void queue_move(AvatarState& s, const ActsData& d, World& w, bool run, bool careful,
                std::uint64_t direction) {
  const std::uint64_t dir = direction % 8;
  if (s.combat_mode) {
    if (run) {
      // Running puts the weapon out of mind until the walk is let go.
      s.combat_mode = 0;
      s.combat_on_release = 1;
      combat::set_in_combat(w, kAvatar, false);
      return;
    }
    if ((dir ^ 4) == s.facing) {
      push(s, action::kStepBack, s.facing);
    } else if (!turn_to(s, dir, false)) {
      push(s, action::kStepForward, dir);
    }
    return;
  }
  if (turn_to(s, dir, false)) return;
  if (careful) {
    careful_step(s, d, w, dir);
  } else if (run && (s.current_action == action::kWalk || is_running(s.current_action))) {
    push(s, action::kRun, dir);
  } else {
    push(s, action::kWalk, dir);
  }
}

bool turn_to(AvatarState& s, std::uint64_t direction, bool force) {
  const std::uint64_t b = s.facing % 8;
  const std::uint64_t want = direction % 8;
  if (want == b) {
    if (!force || s.current_action == stance(s)) return false;
    push(s, stance(s), want);
    return true;
  }
  const std::uint64_t right = (want - b) & 7;
  // A walk turns by itself toward a direction beside the facing.
  if (!force && (right == 1 || right == 7)) return false;
  const bool turn_right = right <= 4;
  const std::uint64_t n = turn_right ? right : (b - want) & 7;
  if (is_running(s.current_action)) push(s, action::kWalk, b);
  const std::uint64_t turn =
      s.combat_mode ? stance(s) : (turn_right ? action::kTurnRight : action::kTurnLeft);
  for (std::uint64_t i = 0; i < n; ++i) push(s, turn, (turn_right ? b + i : b + 8 - i) & 7);
  push(s, stance(s), want);
  return true;
}

void careful_step(AvatarState& s, const ActsData& d, World& w, std::uint64_t direction) {
  const std::uint64_t dir = direction % 8;
  if (s.ledge_ahead && dir == s.facing) {
    // The Avatar has looked down: this step goes over the edge.
    s.ledge_ahead = 0;
    push(s, action::kCarefulStep, dir);
    s.step_down_allowed = 1;
    return;
  }
  const Item* avatar = world::find(w, kAvatar);
  const auto* entries =
      avatar ? anim::frames(d.game.anim, avatar->stored.shape, action::kCarefulStep, dir) : nullptr;
  const auto unit = collision::direction_step(dir);
  if (entries && unit) {
    WorldPoint p{avatar->stored.x, avatar->stored.y, avatar->stored.z};
    const std::int32_t start_z = p.z;
    for (const AnimFrame& e : *entries) {
      if (e.advance == 0) continue;
      const std::int32_t step = collision::kAdvanceUnit * e.advance;
      const auto next = collision::step_target(w, kAvatar, p, step * unit->dx, step * unit->dy,
                                               true, collision::kClimb, collision::kNoFallLimit);
      if (!next) break;
      if (std::int64_t{next->z} < std::int64_t{start_z} - kDropDepth) {
        s.ledge_ahead = 1;
        push(s, action::kLookDown, dir);
        push(s, action::kLookDown, dir);
        return;
      }
      p = *next;
    }
  }
  s.ledge_ahead = 0;
  push(s, action::kCarefulStep, dir);
}

void queue_jump(AvatarState& s, const ActsData& d, World& w, const AvatarInput& in) {
  if (is_running(s.current_action)) {
    if (s.queue.empty()) push(s, action::kRunningJump);
    return;
  }
  if (s.current_action != action::kStand || !is_idle(s)) return;
  if (in.walk && in.direction % 8 != s.facing) {
    turn_to(s, in.direction, true);
    return;
  }
  standing_jump(s, d, w, in);
}

}  // namespace acts
