#pragma once
// Bodies of the sound and music intrinsics. A sound that a script starts is
// kept in the machine's playing sounds until its length in ticks has passed
// (ambient sounds until they are stopped), so that scripts can ask whether
// it still plays; the player hears it through a game event. A start that
// would pass the bound on sounds playing at once fails its process.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::sound {

std::int32_t play(IntrinsicCall& call);          // sound, no item
std::int32_t play_at_item(IntrinsicCall& call);  // sound, item number in bytes 4-5
std::int32_t play_ambient(IntrinsicCall& call);
std::int32_t is_playing(IntrinsicCall& call);
std::int32_t set_volume(IntrinsicCall& call);
std::int32_t stop(IntrinsicCall& call);
std::int32_t stop_at_item(IntrinsicCall& call);  // item number in bytes 2-3
std::int32_t play_music(IntrinsicCall& call);
std::int32_t stop_music(IntrinsicCall& call);

}  // namespace intrinsics::sound
