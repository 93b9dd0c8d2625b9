#pragma once
// The Avatar's action state: the player drives the Avatar once a displayed
// frame through an AvatarInput; the input becomes queued actions of the
// Avatar's shape, and the running one plays frame entry by frame entry in
// real time. What the handling leaves for the frame update (an attack, a
// hurt, a launch, practice, sounds) comes back as reports in the state.
// Changed through tqengine/src/avatar/ and avatar/acts/.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "tqengine/src/world/item.hpp"
#include "tqengine/src/world/point.hpp"

// What the player does this frame. The shell fills it; scripts holding the
// Avatar in stasis empty it.
struct AvatarInput {
  std::uint64_t walk = 0;       // a walking direction is held
  std::uint64_t direction = 0;  // 0 to 7
  std::uint32_t target_valid = 0;
  std::int32_t target_x = 0;
  std::int32_t target_y = 0;
  std::int32_t target_z = 0;
  ItemNumber target_item = 0;
  std::uint8_t run = 0;
  std::uint8_t careful = 0;        // one careful step
  std::uint8_t jump = 0;           // one frame
  std::uint8_t combat_toggle = 0;  // one frame
  std::uint8_t swing = 0;          // one frame
  std::uint8_t kick = 0;           // one frame
  std::uint8_t block = 0;          // held

  bool operator==(const AvatarInput&) const = default;
};

// One queued action; without a direction it takes the facing when it starts.
struct QueuedAction {
  std::uint64_t action = 0;
  std::optional<std::uint64_t> direction;

  bool operator==(const QueuedAction&) const = default;
};

// The action being played.
struct AvatarAnimation {
  std::vector<std::uint64_t> steps;  // frame entries to play, in order
  std::uint64_t action = 0;
  std::uint64_t direction = 0;
  std::uint64_t position = 0;  // index of the next step in steps
  std::uint32_t target_jump = 0;
  std::int32_t start_x = 0;
  std::int32_t start_y = 0;
  std::int32_t target_x = 0;
  std::int32_t target_y = 0;
  std::int32_t height_difference = 0;
  std::int32_t total_distance = 0;
  float time_into_frame = 0;  // seconds until the next step
  float frame_time = 0;       // (repeat byte + 1) / 30
  std::uint16_t action_flags = 0;
  std::uint8_t attack_landed = 0;
  std::uint8_t stuck = 0;  // a jump step failed and the jump goes on in place

  bool operator==(const AvatarAnimation&) const = default;
};

// The glide of the last step, from where the Avatar was to where it is.
struct AvatarStepMotion {
  WorldPoint from;
  WorldPoint to;
  float elapsed = 0;
  float duration = 0;

  bool operator==(const AvatarStepMotion&) const = default;
};

// Values of AvatarState::hit_pending.
namespace hit_pending {
constexpr std::uint8_t kMaybe = 0;
constexpr std::uint8_t kSure = 1;
constexpr std::uint8_t kNone = 2;
}  // namespace hit_pending

struct AvatarState {
  // An attack reached by a frame entry; taken by the frame update.
  std::uint64_t attack_pending = 0;
  std::uint64_t attack_direction = 0;
  std::uint32_t attack_reach = 0;  // 1 to 7
  std::deque<QueuedAction> queue;  // oldest first
  struct Sound {
    std::uint16_t sound = 0;
    std::uint8_t kind = 0;  // 0 footstep, 1 running footstep, 2 sound

    bool operator==(const Sound&) const = default;
  };
  std::vector<Sound> sounds;  // this frame's, taken by the frame update
  std::optional<AvatarAnimation> running;
  // Moved sideways before the last start, and from where.
  std::uint32_t displaced = 0;
  WorldPoint before;
  // The point of the next jump to a point (action 17).
  std::uint32_t jump_target_set = 0;
  WorldPoint jump_target;
  // The running action ended in this frame, with this much frame time left.
  std::uint32_t just_ended = 0;
  float leftover = 0;
  // Practice report: kind -1 none, 0 a jump or climb of this value, 1 an attack.
  std::int32_t exertion_kind = -1;
  std::int32_t exertion_value = 0;
  std::uint64_t facing = 0;
  std::uint64_t current_action = 0;  // 61 after a blocked step
  std::uint64_t current_direction = 0;
  std::uint64_t pose_action = 0;  // the action and entry of the frame shown
  std::uint64_t pose_index = 0;
  std::uint32_t step_motion_active = 0;
  AvatarStepMotion step_motion;
  WorldPoint launch;  // velocity of a fall a step started
  std::int32_t strength = 0;
  std::uint8_t half_toggle = 0;
  std::uint8_t combat_mode = 0;  // mirrors the Avatar's place in the CombatMap
  std::uint8_t combat_on_release = 0;
  std::uint8_t blocking = 0;
  std::uint8_t hanging = 0;
  std::uint8_t ledge_ahead = 0;
  std::uint8_t down = 0;  // knocked down until action 4 ends
  std::uint8_t step_down_allowed = 0;
  std::uint8_t support_check = 0;
  std::uint8_t walk_last_frame = 0;
  std::uint8_t launch_pending = 0;  // taken by the frame update
  std::uint8_t hit_pending = hit_pending::kNone;

  bool operator==(const AvatarState&) const = default;
};
