#include "tqengine/src/avatar/acts/steps.hpp"

#include <algorithm>

#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/steps.hpp"

namespace acts {

namespace {

// A step or a landing reaches at most this far down onto what lies below;
// further down the Avatar falls.
constexpr std::int32_t kReachDown = 16;
// The sounds of a weapon drawn or put away: this one or the next.
constexpr std::uint16_t kWeaponSound = 81;

// Kinds of the sounds the Avatar's steps leave for the frame update.
namespace sound_kind {
constexpr std::uint8_t kFootstep = 0;
constexpr std::uint8_t kRunningFootstep = 1;
constexpr std::uint8_t kSound = 2;
}  // namespace sound_kind

// Jumps and climbs of fixed length pass over everything in their way.
bool is_free(std::uint64_t a) {
  return (a >= action::kFirstJump && a <= action::kLastJump) || a == action::kClimbUp;
}
bool is_jump(std::uint64_t a) {
  return a == action::kJumpInPlace || a == action::kRunningJump || a == action::kJumpToPoint;
}
bool is_landing(std::uint64_t a) { return is_jump(a) || is_free(a); }

bool diagonal_pair(std::uint8_t quarters) {
  constexpr std::uint8_t kA = collision::quarter::kNorthEast | collision::quarter::kSouthWest;
  constexpr std::uint8_t kB = collision::quarter::kSouthEast | collision::quarter::kNorthWest;
  return (quarters & kA) == kA || (quarters & kB) == kB;
}

WorldPoint position_of(const Item& it) { return {it.stored.x, it.stored.y, it.stored.z}; }

WorldPoint offset_by(WorldPoint p, std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  return {world::wrapping_add(p.x, dx), world::wrapping_add(p.y, dy), world::wrapping_add(p.z, dz)};
}

struct Offsets {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dz = 0;
};

// The entry's motion; a jump to a point spreads the way to its target over
// the entries, and from the sixth entry on the height to climb too.
Offsets step_offsets(const AvatarAnimation& r, const AnimFrame& e, std::uint64_t k, std::uint64_t n,
                     std::int32_t z) {
  const auto unit = collision::direction_step(r.direction).value_or(collision::DirectionStep{});
  const std::int64_t dist = std::int64_t{collision::kAdvanceUnit} * e.advance;
  std::int64_t dx = dist * unit.dx;
  std::int64_t dy = dist * unit.dy;
  std::int64_t dz = e.z_offset;
  if (r.target_jump != 0 && r.total_distance != 0) {
    dx = (std::int64_t{r.target_x} - r.start_x) * dist / r.total_distance;
    dy = (std::int64_t{r.target_y} - r.start_y) * dist / r.total_distance;
    if (k > 5) dz += r.height_difference / static_cast<std::int64_t>(n - 5);
  }
  dz = std::max(dz, -std::int64_t{z});
  return {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy),
          static_cast<std::int32_t>(dz)};
}

enum class MotionKind : std::uint8_t { kMove, kStay, kBlocked, kOffEdge };
struct Motion {
  MotionKind kind = MotionKind::kStay;
  WorldPoint to;
};

Motion climbing_motion(AvatarState& s, const World& w, WorldPoint at, const Offsets& o) {
  const auto next = collision::step_target(w, kAvatar, at, o.dx, o.dy, true, collision::kClimb,
                                           collision::kNoFallLimit);
  if (!next) return {MotionKind::kBlocked, at};
  if (std::int64_t{next->z} >= std::int64_t{at.z} - kReachDown) {
    s.running->stuck = 0;
    return {MotionKind::kMove, *next};
  }
  const auto edge = collision::step_block(w, kAvatar, o.dx, o.dy, 0);
  if (!edge) return {MotionKind::kBlocked, at};
  return {MotionKind::kOffEdge, *edge};
}

Motion jump_motion(AvatarState& s, const World& w, WorldPoint at, const Offsets& o) {
  std::optional<WorldPoint> next;
  if (o.dx == 0 && o.dy == 0) {
    next = collision::step_block(w, kAvatar, 0, 0, o.dz);
  } else if (collision::ground_at_offset(w, kAvatar, o.dx, o.dy)) {
    next = collision::step_block(w, kAvatar, o.dx, o.dy, o.dz);
  }
  if (next) {
    s.running->stuck = 0;
    return {MotionKind::kMove, *next};
  }
  if (s.running->action_flags & actors::actflag::kGoesOnBlocked) {
    s.running->stuck = 1;
    return {MotionKind::kStay, at};
  }
  return {MotionKind::kBlocked, at};
}

Motion motion_of(AvatarState& s, const World& w, const AnimFrame& e, WorldPoint at,
                 const Offsets& o) {
  const std::uint64_t a = s.running->action;
  if (o.dx == 0 && o.dy == 0 && o.dz == 0) return {MotionKind::kStay, at};
  if (is_free(a)) return {MotionKind::kMove, offset_by(at, o.dx, o.dy, o.dz)};
  if (s.running->stuck != 0) return {MotionKind::kStay, at};
  if (!is_jump(a) || (e.frame_flags & anim::kClimbingFlag)) return climbing_motion(s, w, at, o);
  return jump_motion(s, w, at, o);
}

// Shows the entry's frame at the point.
void show_step(AvatarState& s, const ActsData& d, World& w, std::uint64_t action, std::uint64_t k,
               const AnimFrame& e, WorldPoint to) {
  if (const auto index = world::index_of(w, kAvatar)) {
    StoredItem shown = w.item(*index).stored;
    shown.x = to.x;
    shown.y = to.y;
    shown.z = to.z;
    shown.frame = e.frame;
    shown.flags = static_cast<std::uint16_t>((shown.flags & ~itemflag::kMirrored) |
                                             (e.frame_flags & anim::kMirroredFlag));
    world::replace_record(w, d.world, *index, shown);
  }
  s.pose_action = action;
  s.pose_index = k;
}

// The entry's sounds and its attack.
void step_effects(AvatarState& s, const ActsData& d, World& w, const AvatarAnimation& r,
                  const AnimFrame& e) {
  if (e.sound != 0) s.sounds.push_back({e.sound, sound_kind::kSound});
  const bool weapon_move = r.action == action::kDrawWeapon || r.action == action::kPutAway;
  if (weapon_move && (e.frame_flags & actors::kFootstepFlag) &&
      contents::equipped_in_slot(d.world, w, kAvatar, contents::kWeaponSlot)) {
    const std::uint32_t roll = w.rng.next();
    s.sounds.push_back(
        {static_cast<std::uint16_t>(kWeaponSound + (roll & 1u)), sound_kind::kSound});
  }
  if (const auto step = actors::footstep_sound(w, kAvatar, r.action, e)) {
    s.sounds.push_back(
        {*step, r.action == action::kRun ? sound_kind::kRunningFootstep : sound_kind::kFootstep});
  }
  const std::uint32_t reach = (e.frame_flags >> 2) & 7u;
  if (reach != 0 && r.attack_landed == 0) {
    s.attack_pending = 1;
    s.attack_direction = r.direction;
    s.attack_reach = reach;
  }
}

// The step is refused: the action ends where the Avatar stands, hurting it
// when the action's flags say so. A stance whose own steps move and are
// refused is not queued again: it would be refused again, for ever, and the
// Avatar, never idle, would take no input to walk away.
void on_blocked(AvatarState& s, const ActsData& d, const World& w) {
  const std::uint16_t flags = s.running->action_flags;
  const bool stance_refused = s.running->action == stance(s);
  s.current_action = action::kBlockedStep;
  s.running.reset();
  s.step_motion_active = 0;
  s.jump_target_set = 0;
  s.step_down_allowed = 0;
  constexpr std::uint16_t kMaybeHurts = 0x0010;
  constexpr std::uint16_t kHurts = 0x0020;
  if ((flags & (kMaybeHurts | kHurts)) == 0) {
    if (s.queue.empty() && !stance_refused) s.queue.push_back({stance(s), std::nullopt});
  } else {
    s.queue.clear();
    s.hit_pending = (flags & kHurts) ? hit_pending::kSure : hit_pending::kMaybe;
  }
  s.launch_pending = unsupported(d, w) ? 1 : 0;
}

// The step goes over an edge: the Avatar leaves the action and falls with
// the step's motion, shown at the place in the air the step took it to.
void step_off_edge(AvatarState& s, const ActsData& d, World& w, std::uint64_t k, const AnimFrame& e,
                   WorldPoint at, WorldPoint to) {
  const AvatarAnimation r = *s.running;
  reset_motion(s);
  s.launch = {static_cast<std::int32_t>(std::int64_t{to.x} - at.x),
              static_cast<std::int32_t>(std::int64_t{to.y} - at.y),
              static_cast<std::int32_t>(std::int64_t{to.z} - at.z)};
  s.launch_pending = 1;
  show_step(s, d, w, r.action, k, e, to);
  step_effects(s, d, w, r, e);
}

// The glide from where the Avatar stood (before a sidestep, when there was
// one) to where the step took it, late by the time the step waited.
void start_glide(AvatarState& s, WorldPoint at, WorldPoint to) {
  AvatarAnimation& r = *s.running;
  s.step_motion_active = 1;
  s.step_motion.from = s.displaced != 0 ? s.before : at;
  s.displaced = 0;
  s.step_motion.to = to;
  s.step_motion.elapsed = -r.time_into_frame;
  s.step_motion.duration = r.frame_time;
  r.position += 1;
  r.time_into_frame += r.frame_time;
}

// Sets the Avatar onto the surface under it within reach; false when there
// is none.
bool land(const ActsData& d, World& w) {
  const auto index = world::index_of(w, kAvatar);
  if (!index) return false;
  const auto top = collision::ground_height(w, kAvatar);
  StoredItem stored = w.item(*index).stored;
  if (!top || std::int64_t{*top} < std::int64_t{stored.z} - kReachDown) return false;
  if (*top != stored.z) {
    stored.z = *top;
    world::replace_record(w, d.world, *index, stored);
  }
  return true;
}

}  // namespace

StepOutcome play_step(AvatarState& s, const ActsData& d, World& w) {
  const Item* me = world::find(w, kAvatar);
  const AvatarAnimation& r = *s.running;
  const auto* entries = anim::frames(d.game.anim, me->stored.shape, r.action, r.direction);
  const std::uint64_t k = r.steps[r.position];
  const AnimFrame e = (*entries)[k];
  const WorldPoint at = position_of(*me);
  const Offsets o = step_offsets(r, e, k, entries->size(), at.z);
  const Motion m = motion_of(s, w, e, at, o);
  switch (m.kind) {
    case MotionKind::kBlocked: on_blocked(s, d, w); return StepOutcome::kFrameEnds;
    case MotionKind::kOffEdge:
      step_off_edge(s, d, w, k, e, at, m.to);
      return StepOutcome::kFrameEnds;
    case MotionKind::kMove:
    case MotionKind::kStay: break;
  }
  show_step(s, d, w, r.action, k, e, m.to);
  start_glide(s, at, m.to);
  step_effects(s, d, w, *s.running, e);
  return StepOutcome::kPlayed;
}

bool finish_action(AvatarState& s, const ActsData& d, World& w) {
  const AvatarAnimation ended = std::move(*s.running);
  s.running.reset();
  if (ended.action_flags & actors::actflag::kTwoHalves) s.half_toggle ^= 1;
  const bool settled = !is_landing(ended.action) || land(d, w);
  if (settled && ended.action == action::kGetUp) s.down = 0;
  // Under classic climbing an action ends only where a diagonal pair of the
  // footprint's quarters rests on something.
  const bool held = !settled || w.classic_climbing == 0 || !unsupported(d, w);
  if (settled && held) return true;
  reset_motion(s);
  s.launch_pending = 1;
  return false;
}

bool unsupported(const ActsData& d, const World& w) {
  const Item* me = world::find(w, kAvatar);
  if (!me) return false;
  if (w.classic_climbing == 0) {
    return me->stored.z > collision::ground_height(w, kAvatar).value_or(0);
  }
  const std::uint8_t quarters =
      collision::support_quarters(w, d.world, kAvatar, position_of(*me), true);
  return !diagonal_pair(quarters);
}

}  // namespace acts
