#include "tqengine/src/avatar/acts/playback.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "tqengine/src/avatar/acts/moves.hpp"
#include "tqengine/src/avatar/acts/steps.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/step_lists.hpp"
#include "tqengine/src/world/steps.hpp"

namespace acts {

namespace {

// The single-precision length of one tick.
constexpr float kTick = 1.0f / 30.0f;

bool is_move(std::uint64_t a) {
  return a == action::kWalk || a == action::kRun || a == action::kCarefulStep;
}

struct Choice {
  std::uint64_t action = 0;
  std::uint64_t direction = 0;
};

// Moves the Avatar aside to the place a sidestep found.
void move_aside(const ActsData& d, World& w, WorldPoint place) {
  const auto index = world::index_of(w, kAvatar);
  if (!index) return;
  StoredItem moved = w.item(*index).stored;
  moved.x = place.x;
  moved.y = place.y;
  moved.z = place.z;
  world::replace_record(w, d.world, *index, moved);
}

// f32 to i32 rounded half away from zero, saturating; NaN gives 0.
std::int32_t round_saturated(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::round(v);
  if (r >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// Moves the glide on by t and gives the offset the Avatar is drawn at: the
// way back to where the step began, shrinking to nothing over the step's
// time, and the height of a climb until the step's time has passed. The
// glide ends when its time is up or anything else moved the Avatar.
DrawOffset glide_offset(AvatarState& s, const World& w, float t) {
  if (s.step_motion_active == 0) return {};
  AvatarStepMotion& m = s.step_motion;
  float elapsed = m.elapsed + t;
  if (elapsed > m.duration) elapsed = m.duration;
  m.elapsed = elapsed;
  const float g = m.duration > 0 ? std::max(elapsed, 0.0f) / m.duration : 1.0f;
  const Item* me = world::find(w, kAvatar);
  const bool there =
      me && me->stored.x == m.to.x && me->stored.y == m.to.y && me->stored.z == m.to.z;
  if (!there || !(g < 1)) {
    s.step_motion_active = 0;
    return {};
  }
  const float rest = 1 - g;
  const std::int64_t rise = std::max(std::int64_t{m.from.z}, std::int64_t{m.to.z}) - m.to.z;
  return {round_saturated(static_cast<float>(std::int64_t{m.from.x} - m.to.x) * rest),
          round_saturated(static_cast<float>(std::int64_t{m.from.y} - m.to.y) * rest),
          static_cast<std::int32_t>(
              std::min<std::int64_t>(rise, std::numeric_limits<std::int32_t>::max()))};
}

// The move m in direction dir, in a neighbour direction or after a
// sidestep; none when every way of this mode is blocked.
std::optional<Choice> try_mode(const AvatarState& s, const ActsData& d, World& w, std::uint64_t m,
                               std::uint64_t dir, WorldPoint p) {
  const auto free_from = [&](std::uint64_t direction) {
    WorldPoint trial = p;
    return try_move(s.current_action, s.half_toggle, d, w, m, direction, trial) == MoveCheck::kFree;
  };
  const auto neighbour = [&]() -> std::optional<Choice> {
    for (const std::uint64_t nd : {(dir + 1) % 8, (dir + 7) % 8}) {
      if (free_from(nd)) return Choice{m, nd};
    }
    return std::nullopt;
  };
  const auto aside = [&](std::span<const std::int32_t> distances) -> std::optional<Choice> {
    const auto place = sidestep(s, d, w, m, dir, p, distances);
    if (!place) return std::nullopt;
    move_aside(d, w, *place);
    return Choice{m, dir};
  };
  static constexpr std::array<std::int32_t, 2> kNear{16, 32};
  static constexpr std::array<std::int32_t, 1> kFar{48};

  if (free_from(dir)) return Choice{m, dir};
  // A careful step tries turning a little before stepping aside; walking
  // and running step aside first.
  std::optional<Choice> found;
  if (m == action::kCarefulStep) {
    found = neighbour();
    if (!found) found = aside(kNear);
  } else {
    found = aside(kNear);
    if (!found) found = neighbour();
  }
  if (!found) found = aside(kFar);
  return found;
}

// What a queued walk, run or careful step starts as: itself, a slower mode,
// a way round, a walk off an edge, or standing still.
Choice choose_move(AvatarState& s, const ActsData& d, World& w, std::uint64_t a,
                   std::uint64_t dir) {
  if (a == action::kCarefulStep && s.step_down_allowed != 0) return {a, dir};
  const Item* me = world::find(w, kAvatar);
  if (!me) return {a, dir};
  const WorldPoint p{me->stored.x, me->stored.y, me->stored.z};
  static constexpr std::array<std::uint64_t, 3> kModes{action::kRun, action::kWalk,
                                                       action::kCarefulStep};
  std::size_t first = 0;
  while (kModes[first] != a) ++first;
  for (std::size_t i = first; i < kModes.size(); ++i) {
    if (const auto found = try_mode(s, d, w, kModes[i], dir, p)) {
      const Item* now = world::find(w, kAvatar);
      const WorldPoint at{now->stored.x, now->stored.y, now->stored.z};
      if (!(at == p)) {
        s.displaced = 1;
        s.before = p;
      }
      return *found;
    }
  }
  WorldPoint trial = p;
  if (try_move(s.current_action, s.half_toggle, d, w, a, dir, trial) == MoveCheck::kDrop) {
    return {a, dir};
  }
  return {action::kStand, dir};
}

// The practice an action gives, when it gives any.
void report_exertion(AvatarState& s, std::uint64_t a) {
  if (a == action::kSwing || a == action::kKick) {
    s.exertion_kind = 1;
    s.exertion_value = static_cast<std::int32_t>(a);
  } else if (a == action::kClimbUp) {
    s.exertion_kind = 0;
    s.exertion_value = 3;
  } else if (a >= action::kFirstJump && a <= action::kLastJump) {
    s.exertion_kind = 0;
    s.exertion_value = static_cast<std::int32_t>(a - action::kFirstJump);
  }
}

void aim_jump(AvatarState& s, const Item& me, const std::vector<AnimFrame>& entries,
              AvatarAnimation& r) {
  const bool aimed = s.jump_target_set != 0;
  s.jump_target_set = 0;
  if (!aimed) return;
  r.target_jump = 1;
  r.start_x = me.stored.x;
  r.start_y = me.stored.y;
  r.target_x = s.jump_target.x;
  r.target_y = s.jump_target.y;
  r.height_difference =
      static_cast<std::int32_t>(std::int64_t{s.jump_target.z} - std::int64_t{me.stored.z});
  std::int64_t total = 0;
  for (const AnimFrame& e : entries) total += std::int64_t{collision::kAdvanceUnit} * e.advance;
  r.total_distance = static_cast<std::int32_t>(total);
}

// Makes (a, dir) the running action; false when the Avatar or the
// animation is missing.
bool start_action(AvatarState& s, const ActsData& d, const World& w, std::uint64_t a,
                  std::uint64_t dir) {
  const Item* me = world::find(w, kAvatar);
  if (!me) return false;
  const AnimAction* act = anim::action(d.game.anim, me->stored.shape, a);
  const auto* entries = anim::frames(d.game.anim, me->stored.shape, a, dir);
  if (!act || !entries || entries->empty()) return false;

  s.facing = dir;
  AvatarAnimation r;
  if (a == action::kJumpToPoint) aim_jump(s, *me, *entries, r);
  r.steps = anim::step_sequence(act->flags, entries->size(), s.half_toggle, s.current_action == a);
  r.action = a;
  r.direction = dir;
  r.frame_time = static_cast<float>(act->frame_delay + 1) * kTick;
  r.action_flags = act->flags;
  s.running = std::move(r);
  if (a == action::kCarefulStep) s.step_down_allowed = 0;
  s.current_action = a;
  s.current_direction = dir;
  report_exertion(s, a);
  return true;
}

// Plays steps while the running action's time has come: a long frame plays
// several, and an action that ends hands what is left of its time to the
// next. Whether any step played or any action ended.
bool play_due_steps(AvatarState& s, const ActsData& d, World& w) {
  bool changed = false;
  while (s.running && s.running->time_into_frame <= 0) {
    smooth_step(s, w, std::numeric_limits<float>::max());
    const Item* me = world::find(w, kAvatar);
    if (!me) {
      s.running.reset();
      break;
    }
    changed = true;
    const AvatarAnimation& r = *s.running;
    const auto* entries = anim::frames(d.game.anim, me->stored.shape, r.action, r.direction);
    if (entries && r.position < r.steps.size() && r.steps[r.position] < entries->size()) {
      if (play_step(s, d, w) == StepOutcome::kFrameEnds) break;
      continue;
    }
    const float left = r.time_into_frame;
    if (!finish_action(s, d, w)) break;
    start_next(s, d, w);
    if (s.running) {
      s.running->time_into_frame = left;
    } else {
      s.just_ended = 1;
      s.leftover = left;
    }
  }
  return changed;
}

}  // namespace

void start_next(AvatarState& s, const ActsData& d, World& w) {
  while (!s.running && !s.queue.empty()) {
    const QueuedAction entry = s.queue.front();
    s.queue.pop_front();
    std::uint64_t a = entry.action;
    std::uint64_t dir = entry.direction.value_or(s.facing) % 8;
    s.displaced = 0;
    if (is_move(a)) {
      const Choice c = choose_move(s, d, w, a, dir);
      a = c.action;
      dir = c.direction;
    }
    start_action(s, d, w, a, dir);
  }
}

bool play_frame(AvatarState& s, const ActsData& d, World& w, float dt) {
  bool changed = smooth_step(s, w, dt);
  start_next(s, d, w);
  if (s.running) s.running->time_into_frame -= dt;
  changed = play_due_steps(s, d, w) || changed;
  if (s.support_check != 0) {
    s.support_check = 0;
    if (s.hanging == 0 && unsupported(d, w)) s.launch_pending = 1;
  }
  const bool settled = smooth_step(s, w, 0);
  return changed || settled;
}

bool smooth_step(AvatarState& s, World& w, float t) {
  const DrawOffset old = actors::draw_offset(w, kAvatar);
  const DrawOffset now = glide_offset(s, w, t);
  w.smooth_move = {now == DrawOffset{} ? 0u : 1u, kAvatar, now.dx, now.dy, now.dz};
  return !(now == old);
}

}  // namespace acts
