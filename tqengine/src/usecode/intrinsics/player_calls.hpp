#pragma once
// Bodies of the intrinsics that only ask the player for something: a
// target pick, closing every item window, the ending.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::player {

// Answers the pid of the pick (type 527), which the player finishes with
// the picked item.
std::int32_t target(IntrinsicCall& call);
std::int32_t close_item_gumps(IntrinsicCall& call);
std::int32_t play_endgame(IntrinsicCall& call);

}  // namespace intrinsics::player
