#include "tqengine/src/game/target_sequence.hpp"

#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace game::target_sequence {

namespace {

constexpr std::uint16_t kProcessType = 541;
constexpr std::uint64_t kWindUpAction = 27;

// How long the animation plays; 1 when it did not start, so that the next
// stage still waits a tick.
std::uint32_t start_avatar_animation(Game& g, std::uint64_t action) {
  const auto dir = actors::facing(g.world, g.data->anim, kAvatar);
  if (!dir) return 1;
  const actors::AnimStart s =
      actors::start_animation(g.world, {*g.world_data, g.data->anim}, kAvatar, action, *dir);
  return s.started ? s.ticks : 1;
}

}  // namespace

void start(Game& g) {
  if (!g.scripts) return;
  const std::uint16_t pid =
      procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, kAvatar, kProcessType);
  const std::uint32_t countdown = start_avatar_animation(g, kWindUpAction);
  g.target_sequence.running = AimedAction{countdown, pid, 0};
}

}  // namespace game::target_sequence
