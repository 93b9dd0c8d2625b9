#pragma once
// Bodies of the Avatar's practice intrinsics: a positive amount of practice
// in strength, dexterity or intelligence goes to the game as a request;
// nothing else does anything.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::practice {

std::int32_t strength(IntrinsicCall& call);
std::int32_t dexterity(IntrinsicCall& call);
std::int32_t intelligence(IntrinsicCall& call);

}  // namespace intrinsics::practice
