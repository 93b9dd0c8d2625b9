/*
 * Small rules on the Avatar's action state, which the action handling asks before it starts,
 * queues or drops anything.
 */
#include "tqengine/src/avatar/state.hpp"

namespace acts {

namespace {

bool is_attack(std::uint64_t a) { return a == action::kSwing || a == action::kKick; }

}  // namespace

std::uint64_t stance(const AvatarState& s) {
  return s.combat_mode ? action::kCombatStand : action::kStand;
}

bool is_idle(const AvatarState& s) {
  return !s.running && s.queue.empty() && !s.step_motion_active;
}

// Launch, hit and sound reports survive this, but queued actions do not, so a follow-up must be
// queued afterwards.
void reset_motion(AvatarState& s) {
  s.running.reset();
  s.step_motion_active = 0;
  s.step_motion = {};
  s.jump_target_set = 0;
  s.step_down_allowed = 0;
  s.queue.clear();
}

int attacks_under_way(const AvatarState& s) {
  int n = s.running && is_attack(s.running->action) ? 1 : 0;
  for (const QueuedAction& q : s.queue) {
    if (is_attack(q.action)) ++n;
  }
  return n;
}

}  // namespace acts
