#pragma once
// Bodies of the intrinsics whose work needs the whole game: hatching a
// monster egg, sprites, feeding and healing, the grant-peace and fireball
// spells, the teleport to an egg and the setting of the game time. Each
// describes the work as a request for the game's request step; those the
// script may wait on answer a pid.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::world_calls {

inline constexpr std::uint16_t kSpriteType = 526;         // finished when the sprite has played
inline constexpr std::uint16_t kTeleportTimerType = 240;  // the one tick before a teleport

std::int32_t hatch(IntrinsicCall& call);
// A short block (under 18 bytes) plays once; a long one carries repeats.
std::int32_t create_sprite(IntrinsicCall& call);
std::int32_t feed_avatar(IntrinsicCall& call);
std::int32_t grant_peace(IntrinsicCall& call);
std::int32_t fireballs(IntrinsicCall& call);
// Answers a one-tick timer, so that the script waits for the teleport.
std::int32_t teleport_to_egg(IntrinsicCall& call);
std::int32_t set_game_hours(IntrinsicCall& call);

}  // namespace intrinsics::world_calls
