#pragma once
// Bodies of the screen fade intrinsics and of the screen inversion. A fade
// answers the pid of a timer that ends on the step at which the fade
// arrives; a fade refused for a running one of higher priority answers 0
// and changes nothing.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::fades {

inline constexpr std::uint16_t kFadeTimerType = 0xF0;

std::int32_t to_black(IntrinsicCall& call);
std::int32_t from_black(IntrinsicCall& call);
std::int32_t to_transform(IntrinsicCall& call);
std::int32_t lightning(IntrinsicCall& call);
std::int32_t to_white(IntrinsicCall& call);
std::int32_t from_white(IntrinsicCall& call);
std::int32_t invert(IntrinsicCall& call);

}  // namespace intrinsics::fades
