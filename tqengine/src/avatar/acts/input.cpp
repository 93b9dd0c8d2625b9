#include "tqengine/src/avatar/acts/input.hpp"

#include "tqengine/src/avatar/acts/playback.hpp"
#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/avatar/acts/queueing.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/steps.hpp"

namespace acts {

namespace {

// A surface this far below the Avatar's feet no longer holds it up.
constexpr std::int32_t kHangDepth = 8;

void push_bare(AvatarState& s, std::uint64_t action) { s.queue.push_back({action, std::nullopt}); }

// What one frame's input asks, with the walk of the frame before.
struct Frame {
  const AvatarInput& in;
  std::uint64_t direction = 0;
  bool walk = false;
  bool walked = false;  // the walk was held last frame
  bool released = false;
};

void follow_combat_map(AvatarState& s, const ActsData& d, World& w) {
  const std::uint8_t member = combat::in_combat(w, kAvatar) ? 1 : 0;
  if (member == s.combat_mode) return;
  s.combat_mode = member;
  s.combat_on_release = 0;
  if (is_idle(s)) stand_pose(s, d, w);
}

// Under the enhanced rules the Avatar climbs only onto a place where it can
// play the whole climb and stand supported at its end.
bool can_climb(const AvatarState& s, const ActsData& d, const World& w) {
  if (w.classic_climbing) return true;
  const auto own = world::index_of(w, kAvatar);
  const auto end =
      collision::anim_end(w, d.world, d.game.anim, kAvatar, action::kClimbUp, s.facing, true);
  if (!own || !end) return false;
  return collision::blocked_at(w, d.world, w.item(*own).stored.shape, *end, *own).supported;
}

enum class Hang : std::uint8_t { kHolds, kLetGo, kNoAvatar };

// The Avatar hanging from a ledge climbs up, lets go, or finds itself
// standing.
Hang handle_hanging(AvatarState& s, const ActsData& d, World& w, const Frame& f) {
  const Item* avatar = world::find(w, kAvatar);
  if (!avatar) return Hang::kNoAvatar;
  const std::int64_t z = avatar->stored.z;
  const auto ground = collision::ground_height(w, kAvatar);
  if (ground && *ground >= z - kHangDepth) {
    s.hanging = 0;
    stand_pose(s, d, w);
    return Hang::kLetGo;
  }
  if (f.in.jump && can_climb(s, d, w)) {
    s.hanging = 0;
    push_bare(s, action::kClimbUp);
    start_next(s, d, w);
  } else if (f.released) {
    s.hanging = 0;
    s.launch_pending = 1;
    s.current_action = action::kStand;
    s.current_direction = s.facing;
    stand_pose(s, d, w);
  }
  return s.hanging ? Hang::kHolds : Hang::kLetGo;
}

// The weapon, the attacks and the block. Whether anything was queued.
bool handle_fighting(AvatarState& s, World& w, const Frame& f) {
  const AvatarInput& in = f.in;
  if (in.combat_toggle) {
    s.combat_mode = s.combat_mode ? 0 : 1;
    s.combat_on_release = 0;
    combat::set_in_combat(w, kAvatar, s.combat_mode != 0);
    push_bare(s, s.combat_mode ? action::kDrawWeapon : action::kPutAway);
    push_bare(s, stance(s));
    return true;
  }
  if (s.combat_mode && (in.swing || in.kick)) {
    // Two attacks at most may be under way; a further press is lost.
    if (attacks_under_way(s) >= 2) return false;
    push_bare(s, in.swing ? action::kSwing : action::kKick);
    push_bare(s, action::kCombatStand);
    return true;
  }
  return false;
}

void start_block(AvatarState& s, const Frame& f) {
  if (!f.walk && !s.blocking && f.in.block && s.combat_mode && is_idle(s)) {
    s.blocking = 1;
    push_bare(s, action::kBlock);
  }
}

void handle_release(AvatarState& s, World& w) {
  if (s.combat_on_release) {
    s.combat_mode = 1;
    s.combat_on_release = 0;
    combat::set_in_combat(w, kAvatar, true);
    push_bare(s, action::kWalk);
  } else if (s.current_action == action::kRun && !s.combat_mode) {
    push_bare(s, action::kWalk);
  }
  push_bare(s, stance(s));
}

void handle_walk(AvatarState& s, const ActsData& d, World& w, const Frame& f) {
  const AvatarInput& in = f.in;
  if (!s.combat_mode && !f.walked) {
    // A fresh press: one step ahead at once, or a turn first.
    if (f.direction != s.facing) {
      if (is_idle(s)) turn_to(s, f.direction, true);
    } else if (!in.careful) {
      s.queue.push_back({action::kWalk, f.direction});
    } else if (is_idle(s)) {
      careful_step(s, d, w, f.direction);
      start_next(s, d, w);
    }
    return;
  }
  if (is_idle(s)) queue_move(s, d, w, in.run != 0, in.careful != 0, f.direction);
}

void handle_moves(AvatarState& s, const ActsData& d, World& w, const Frame& f) {
  if (f.released) {
    handle_release(s, w);
  } else if (f.in.jump && !s.combat_mode) {
    queue_jump(s, d, w, f.in);
  } else if (f.walk && !s.blocking) {
    handle_walk(s, d, w, f);
  }
}

// A held walk goes on with the next step in the frame the last one ended,
// starting it with the time that frame had left.
bool chain_step(AvatarState& s, const ActsData& d, World& w, const Frame& f) {
  if (!f.walk || !f.walked || f.in.jump || s.blocking || s.down || s.hanging) return false;
  if (!s.just_ended || !is_idle(s)) return false;
  queue_move(s, d, w, f.in.run != 0, f.in.careful != 0, f.direction);
  start_next(s, d, w);
  if (!s.running) return false;
  s.running->time_into_frame = s.leftover;
  return play_frame(s, d, w, 0.0f);
}

}  // namespace

bool avatar_actions(AvatarState& s, const ActsData& d, World& w, const AvatarInput& in, float dt) {
  Frame f{in, in.direction % 8, in.walk != 0, s.walk_last_frame != 0, false};
  const std::uint64_t before = s.combat_mode;
  follow_combat_map(s, d, w);
  bool changed = s.combat_mode != before;
  f.released = f.walked && !f.walk;
  s.walk_last_frame = f.walk ? 1 : 0;

  bool play_only = false;
  if (s.hanging && is_idle(s)) {
    const Hang hang = handle_hanging(s, d, w, f);
    if (hang == Hang::kHolds) {
      hang_pose(s, d, w);
      smooth_step(s, w, 0.0f);
      weapon_overlay(s, d, w);
      return changed;
    }
    changed = changed || hang == Hang::kLetGo;
    play_only = true;
  }
  if (!play_only && !s.down) {
    if (s.blocking && !(!f.walk && in.block && s.combat_mode)) {
      s.blocking = 0;
      push_bare(s, action::kLowerBlock);
      push_bare(s, stance(s));
    } else if (!handle_fighting(s, w, f)) {
      start_block(s, f);
    }
    handle_moves(s, d, w, f);
    start_next(s, d, w);
  }
  bool r = play_frame(s, d, w, dt);
  r = chain_step(s, d, w, f) || r;
  s.just_ended = 0;
  weapon_overlay(s, d, w);
  return r || changed;
}

}  // namespace acts
