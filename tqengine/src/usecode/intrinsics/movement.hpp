#pragma once
// Intrinsics that move items: placed at once through the host (move,
// legalMoveToPoint, legalMoveToContainer, ascend), or left to the game as
// requests carried out after the script step (fall, grab, hurl, shoot,
// explode, receiveHit, igniteChaos). Moves that touch or release other
// items start their hit, gotHit and release events at once.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::movement {

std::int32_t move(IntrinsicCall& call);
// 1 when the placement succeeded. A failed placement without the undo
// flag leaves the item where it stopped and still starts the events.
std::int32_t legal_move_to_point(IntrinsicCall& call);
std::int32_t legal_move_to_container(IntrinsicCall& call);
std::int32_t ascend(IntrinsicCall& call);
std::int32_t fall(IntrinsicCall& call);
std::int32_t grab(IntrinsicCall& call);
// Answers the pid of the flight, finished when the item lands.
std::int32_t hurl(IntrinsicCall& call);
std::int32_t shoot(IntrinsicCall& call);
std::int32_t explode(IntrinsicCall& call);
std::int32_t receive_hit(IntrinsicCall& call);
std::int32_t ignite_chaos(IntrinsicCall& call);

}  // namespace intrinsics::movement
