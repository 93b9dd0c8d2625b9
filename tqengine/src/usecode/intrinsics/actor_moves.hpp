#pragma once
// Bodies of the intrinsics that make actors do something: animations and
// activities (with the timers scripts wait on), schedules, paths, teleports
// within and between maps, and new NPCs. Whatever needs the whole game is
// left as a request for the game to carry out after the script step.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics {

// Process types made here.
namespace actor_process {
inline constexpr std::uint16_t kTeleportWait = 0;
inline constexpr std::uint16_t kTimer = 240;
inline constexpr std::uint16_t kPath = 516;
}  // namespace actor_process

namespace actor_moves {

// A timer that ends with the animation, or after 4 ticks when it could not
// start; 0 for an inert actor.
std::int32_t do_anim(IntrinsicCall& call);
// Activity 1 is combat; every other one leaves combat and gives a timer.
std::int32_t set_activity(IntrinsicCall& call);
std::int32_t schedule(IntrinsicCall& call);
std::int32_t pathfind_to_point(IntrinsicCall& call);
std::int32_t pathfind_to_item(IntrinsicCall& call);
// The Avatar to another map, an NPC brought from elsewhere, an actor sent
// off this map or moved on it; in the first two the caller waits for the
// game.
std::int32_t teleport(IntrinsicCall& call);
// Takes free NPC numbers in order until the host accepts one.
std::int32_t create_actor(IntrinsicCall& call);

}  // namespace actor_moves
}  // namespace intrinsics
