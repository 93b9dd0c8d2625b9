#pragma once
// Bodies of the camera intrinsics. The camera belongs to the game, so
// pans, centring and moves go to it as requests; the quake is the
// machine's own strength, read by the game's tick.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::camera {

// Process type of a pan, finished by the game when the view arrives.
inline constexpr std::uint16_t kScrollType = 520;

std::int32_t scroll_to(IntrinsicCall& call);  // answers the pan's pid
std::int32_t set_center_on(IntrinsicCall& call);
std::int32_t move_to(IntrinsicCall& call);
std::int32_t start_quake(IntrinsicCall& call);

}  // namespace intrinsics::camera
