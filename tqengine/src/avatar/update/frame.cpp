#include "tqengine/src/avatar/update/frame.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "tqengine/src/avatar/acts/input.hpp"
#include "tqengine/src/avatar/acts/playback.hpp"
#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/avatar/update/reports.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/game/touches.hpp"

namespace avatar {

namespace {

constexpr float kMaxFrameSeconds = 0.5f;
constexpr std::uint8_t kPlainSound = 2;

// Scripts holding the Avatar in stasis leave the player nothing to do.
AvatarInput taken_input(const Game& g, const AvatarInput& input) {
  if (g.scripts && g.scripts->machine.avatar_in_stasis) return {};
  return input;
}

std::int32_t avatar_strength(const Game& g) {
  return g.npc_stats.size() > acts::kAvatar ? g.npc_stats[acts::kAvatar].strength : 0;
}

// The handling of the frame, or only the glide of the last step while the
// Avatar falls: a fall leaves the actions to the moving items.
bool act(Game& g, const AvatarInput& in, float dt, bool falling) {
  AvatarState& s = *g.avatar;
  if (g.flags.avatar_dead != 0) return false;
  if (falling) {
    s.walk_last_frame = (in.walk & 0xFF) != 0 ? 1 : 0;
    return acts::smooth_step(s, g.world, 0.0f);
  }
  s.strength = avatar_strength(g);
  return acts::avatar_actions(s, {*g.data, *g.world_data}, g.world, in, dt);
}

// Other actors' animations read the Avatar's last action from the World.
void record_last_action(Game& g) {
  if (!g.avatar || world::find(g.world, acts::kAvatar) == nullptr) return;
  const auto action = static_cast<std::uint16_t>(g.avatar->current_action);
  world::change_actor(g.world, acts::kAvatar, [action](ActorState& s) { s.last_action = action; });
}

}  // namespace

bool frame(Game& g, const AvatarInput& input, float dt) {
  const bool falling = game::moving_items::contains(g.moving_items, acts::kAvatar);
  const AvatarInput in = taken_input(g, input);
  dt = std::min(kMaxFrameSeconds, std::max(0.0f, dt));
  bool changed = false;
  if (g.avatar) {
    changed = act(g, in, dt, falling);
    take_hit(g);
    record_last_action(g);
    take_launch(g);
  }
  game::track_movement(g, acts::kAvatar);
  take_exertion(g);
  take_attack(g);
  return changed;
}

void post_sounds(Game& g) {
  if (!g.avatar) return;
  const std::vector<AvatarState::Sound> sounds = std::exchange(g.avatar->sounds, {});
  for (const AvatarState::Sound& s : sounds) {
    if (s.kind == kPlainSound) {
      game::post_event(g, {GameEvent::Sound{.sound = s.sound, .item = acts::kAvatar}});
    } else {
      const auto loud = static_cast<std::uint8_t>(s.kind & 1);
      game::post_event(
          g, {GameEvent::ItemSound{.loud = loud, .sound = s.sound, .item = acts::kAvatar}});
    }
  }
}

bool busy(const Game& g) { return g.avatar && !acts::is_idle(*g.avatar); }

}  // namespace avatar
