#pragma once
// Bodies of the intrinsics that read the machine's clocks and flags.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::clock {

std::int32_t stop_quake(IntrinsicCall& call);
std::int32_t avatar_in_stasis(IntrinsicCall& call);
std::int32_t timer_tick(IntrinsicCall& call);  // the tick counter × 2
std::int32_t game_hours(IntrinsicCall& call);
std::int32_t minutes(IntrinsicCall& call);  // real-time minutes of the game clock
std::int32_t seconds(IntrinsicCall& call);
std::int32_t avatar_can_cheat(IntrinsicCall& call);
std::int32_t yes(IntrinsicCall& call);
// Item::touch and makeAvatarACheater: the game gives them a routine that
// changes nothing, so scripts that call them are not counted as missing.
std::int32_t nothing(IntrinsicCall& call);

}  // namespace intrinsics::clock
