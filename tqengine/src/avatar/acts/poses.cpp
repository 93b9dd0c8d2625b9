/*
 * Puts the Avatar into a still pose outside normal playback, and picks the weapon picture that
 * goes with whatever pose is shown. Showing a pose records its action and entry index in the
 * state, and the overlay lookup reads them back with the facing. The overlay therefore has to be
 * set after the pose.
 */
#include "tqengine/src/avatar/acts/poses.hpp"

#include <cstdlib>

#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace acts {

namespace {

// A surface this close under or over the Avatar after a move is where it
// stands.
constexpr std::int32_t kSettleReach = 16;

// Shows entry 0 of the action in the facing direction; false when the
// Avatar or the entry is missing.
bool show_first_entry(AvatarState& s, const ActsData& d, World& w, std::uint64_t action) {
  const auto avatar = world::stored_record(w, kAvatar);
  if (!avatar) return false;
  const auto entry = world::anim_entry(d.game.anim, avatar->shape, action, s.facing, 0);
  // Leaving before anything is written keeps pose_action and pose_index on the last pose that was
  // shown.
  if (!entry) return false;
  actors::show_entry(w, d.anim(), kAvatar, entry->frame);
  s.pose_action = action;
  s.pose_index = 0;
  return true;
}

void settle_on_ground(const ActsData& d, World& w) {
  auto avatar = world::stored_record(w, kAvatar);
  const auto top = collision::ground_height(w, kAvatar);
  if (!avatar || !top) return;
  // The reach counts both ways and includes its limit: at z 100 a surface at 116 or 84 is taken,
  // while one at 117 leaves the height alone.
  if (std::abs(std::int64_t{*top} - avatar->z) > kSettleReach) return;
  avatar->z = *top;
  world::set_record_of(w, d.world, kAvatar, *avatar);
}

// The overlay drawn in the pose now shown; none when any piece is missing.
std::optional<ActorOverlay> pose_overlay(const AvatarState& s, const ActsData& d, const World& w) {
  const auto avatar = world::stored_record(w, kAvatar);
  if (!avatar) return std::nullopt;
  const auto step =
      world::anim_step(d.game.anim, avatar->shape, s.pose_action, s.facing, s.pose_index);
  // The recorded pose must still be the frame on the Avatar's record; if something else changed
  // the frame, a weapon placed for the old pose would not fit.
  if (!step || avatar->frame != step->frame) return std::nullopt;
  const bool mirrored = step->mirrored;
  const auto weapon = contents::equipped_in_slot(d.world, w, kAvatar, contents::kWeaponSlot);
  if (!weapon) return std::nullopt;
  const auto weapon_record = world::stored_record(w, *weapon);
  const auto hold =
      weapon_record ? contents::weapon_hold(d.world, weapon_record->shape) : std::nullopt;
  const WeaponOverlays& table = d.game.overlays;
  if (!hold || s.pose_action >= table.size() || !table[s.pose_action]) return std::nullopt;
  // A record that counts no frames a direction has no entry to show.
  const std::uint32_t per_direction = table[s.pose_action]->frame_count;
  if (per_direction == 0) return std::nullopt;
  // The pose index wraps at the overlay's frame count, so index 5 with 4 frames per direction uses
  // frame 1.
  const auto record =
      overlay::record_at(table, static_cast<std::uint32_t>(s.pose_action), hold->index,
                         static_cast<std::uint32_t>(s.facing),
                         static_cast<std::uint32_t>(s.pose_index % per_direction), mirrored);
  if (!record) return std::nullopt;
  return ActorOverlay{hold->shape, record->frame, record->dx, record->dy,
                      static_cast<std::uint8_t>(mirrored ? 1 : 0)};
}

}  // namespace

void stand_pose(AvatarState& s, const ActsData& d, World& w) {
  show_first_entry(s, d, w, stance(s));
}

void hang_pose(AvatarState& s, const ActsData& d, World& w) {
  show_first_entry(s, d, w, action::kHang);
}

void after_teleport(AvatarState& s, const ActsData& d, World& w) {
  reset_motion(s);
  s.hanging = 0;
  s.down = 0;
  // turn_to and queue_jump decide by current_action, so it must match the stance now shown.
  s.current_action = stance(s);
  s.current_direction = s.facing;
  stand_pose(s, d, w);
  settle_on_ground(d, w);
  weapon_overlay(s, d, w);
}

void restore(AvatarState& s, const ActsData& d, World& w, std::uint64_t direction, bool down) {
  s.facing = direction % 8;
  reset_motion(s);
  if (down) {
    s.blocking = 0;
    s.hanging = 0;
    s.down = 1;
    // Neither entry names a direction, so start_next plays both in the facing set above.
    s.queue.push_back({action::kGetUp, std::nullopt});
    s.queue.push_back({stance(s), std::nullopt});
    return;
  }
  s.hanging = 1;
  s.current_action = action::kHang;
  s.current_direction = s.facing;
  hang_pose(s, d, w);
}

void weapon_overlay(AvatarState& s, const ActsData& d, World& w) {
  std::optional<ActorOverlay> shown;
  // The put-away action still shows the weapon when combat is already off.
  if (combat::in_combat(w, kAvatar) || s.pose_action == action::kPutAway) {
    shown = pose_overlay(s, d, w);
  }
  // An empty overlay is written when there is none to show, which replaces the one from the
  // previous pose.
  actors::set_overlay(w, kAvatar, shown.value_or(ActorOverlay{}));
}

}  // namespace acts
