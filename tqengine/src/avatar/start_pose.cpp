/*
 * Builds the action state the Avatar begins with, and measures the velocity of a held step from
 * its animation. The starting state has nothing running or queued: facing, combat mode and half
 * toggle come from the World and the NPC table, and the rest follows from them. The velocity is an
 * average over one whole cycle, so it stays even although single entries advance by different
 * amounts.
 */
#include "tqengine/src/avatar/start_pose.hpp"

#include "tqdata/src/npc.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/step_lists.hpp"
#include "tqengine/src/world/steps.hpp"

namespace avatar {

namespace {

// The byte-47 bit that remembers which half of a two-half action is next.
constexpr std::uint8_t kHalfToggleBit = 0x04;

ByteView npc_table(const GameData& g) { return g.npcs ? ByteView(*g.npcs) : ByteView(); }

std::uint64_t start_facing(const acts::ActsData& d, const StoredItem& avatar) {
  // The frame decides when it shows a direction; only otherwise does the NPC table.
  if (const auto dir = world::frame_direction(d.game.anim, avatar)) return *dir;
  return map::avatar_facing(npc_table(d.game));
}

std::uint8_t start_half_toggle(const GameData& g) {
  // Without attributes for the Avatar the toggle starts at 0.
  const auto attrs = map::npc_attributes(npc_table(g), acts::kAvatar);
  return attrs && (attrs->flags_b & kHalfToggleBit) ? 1 : 0;
}

bool is_step_action(std::uint64_t a) {
  return a == acts::action::kWalk || a == acts::action::kRun || a == acts::action::kStepForward ||
         a == acts::action::kStepBack || a == acts::action::kCarefulStep;
}

// One whole walking cycle: both halves of a two-half action.
std::vector<std::uint64_t> cycle_steps(std::uint16_t flags, std::uint64_t n) {
  if (flags & actors::actflag::kTwoHalves) {
    const std::uint8_t halves[] = {0, 1};
    return actors::step_sequences(halves, flags, n);
  }
  return anim::step_sequence(flags, n, 0, true);
}

}  // namespace

std::optional<AvatarState> start_pose(const acts::ActsData& d, const World& w) {
  const auto avatar = world::stored_record(w, acts::kAvatar);
  if (!avatar) return std::nullopt;
  AvatarState s;
  s.facing = start_facing(d, *avatar);
  s.combat_mode = combat::in_combat(w, acts::kAvatar) ? 1 : 0;
  // The stance depends on the combat mode, which therefore has to be set first.
  s.current_action = acts::stance(s);
  s.pose_action = s.current_action;
  s.current_direction = s.facing;
  s.exertion_kind = -1;
  s.hit_pending = hit_pending::kNone;
  s.half_toggle = start_half_toggle(d.game);
  return s;
}

std::optional<StepOffset> step_offset(const AvatarState& s, const acts::ActsData& d,
                                      const World& w) {
  if (!s.running || !is_step_action(s.running->action) || !s.walk_last_frame || s.hanging ||
      s.down || s.running->target_jump) {
    return std::nullopt;
  }
  const AvatarAnimation& run = *s.running;
  const auto unit = collision::direction_step(run.direction);
  const auto avatar = world::stored_record(w, acts::kAvatar);
  if (!unit || !avatar) return std::nullopt;
  const AnimAction* act = anim::action(d.game.anim, avatar->shape, run.action);
  if (!act) return std::nullopt;
  const std::vector<AnimFrame>& entries = act->directions[run.direction];
  if (entries.empty()) return std::nullopt;
  // Eight steps of advance 2 at 0.125 s each cover 8 * 4 * 2 = 64 units in 1 s, a speed of 64
  // along an axis whose unit is 1.
  const auto steps = cycle_steps(act->flags, entries.size());
  float distance = 0;
  for (const std::uint64_t k : steps) {
    if (k < entries.size()) distance += static_cast<float>(4 * entries[k].advance);
  }
  const float cycle = static_cast<float>(steps.size()) * run.frame_time;
  // The negated test refuses a NaN as well as zero, which an empty step list gives, so the
  // division below is sound.
  if (!(cycle > 0)) return std::nullopt;
  const float speed = distance / cycle;
  return StepOffset{speed * static_cast<float>(unit->dx), speed * static_cast<float>(unit->dy),
                    cycle};
}

}  // namespace avatar
