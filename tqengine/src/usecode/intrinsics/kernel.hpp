#pragma once
// Bodies of the machine's own intrinsics: its random numbers, number
// texts, the process-table queries and resets, the Avatar-in-stasis flag
// and the placement test that scripts ask before they make an item.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics::kernel {

// The process types the resets treat specially.
inline constexpr std::uint16_t kThrowType = 515;      // the flights of `Item::hurl`
inline constexpr std::uint16_t kAnimTimerType = 240;  // animation timers

// One step of the machine's generator, modulo the first word (0 for 0).
std::int32_t random(IntrinsicCall& call);
// A value from the low to the high signed word, both included; the low one,
// without a step, when the range holds one value or none.
std::int32_t rnd_range(IntrinsicCall& call);
// A new heap string of the signed word in decimal.
std::int32_t num_to_str(IntrinsicCall& call);
std::int32_t num_processes(IntrinsicCall& call);
std::int32_t reset_ref(IntrinsicCall& call);
std::int32_t set_avatar_in_stasis(IntrinsicCall& call);
std::int32_t can_exist_at(IntrinsicCall& call);

}  // namespace intrinsics::kernel
