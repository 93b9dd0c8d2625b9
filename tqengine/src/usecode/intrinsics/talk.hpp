#pragma once
// Bodies of the intrinsics through which scripts talk to the player: barks,
// questions, the number slider and readables. Each pushes a game event that
// carries a new native process (type 0x100, the event's item) and answers
// with its pid for the script to wait on; the player finishes the pid.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::talk {

std::int32_t bark(IntrinsicCall& call);
std::int32_t ask(IntrinsicCall& call);
// Sets the caller waiting on the slider's pid, its return register to take
// the number; answers the minimum, which is also what the caller keeps
// when no process could be made for the slider.
std::int32_t slider(IntrinsicCall& call);
std::int32_t read_book(IntrinsicCall& call);
std::int32_t read_scroll(IntrinsicCall& call);
std::int32_t read_grave(IntrinsicCall& call);
std::int32_t read_plaque(IntrinsicCall& call);

}  // namespace intrinsics::talk
