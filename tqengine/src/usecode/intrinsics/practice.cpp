/*
 * Turns a script's signed practice amount into one request that carries the amount and the stat.
 */
#include "tqengine/src/usecode/intrinsics/practice.hpp"

#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics::practice {

namespace {

// These values travel in the request. They do not follow the intrinsic numbers, where intelligence
// (0x0E7) comes before dexterity (0x0E8).
enum Stat : std::uint32_t { kStrength = 0, kDexterity = 1, kIntelligence = 2 };

std::int32_t accumulate(IntrinsicCall& call, Stat stat) {
  const std::int16_t amount = arg_sword(call, 0);
  // Zero and negative amounts, such as the word 0xFFFF read as -1, queue nothing.
  if (amount > 0) queue_request(call, ScriptRequest::Practice{amount, stat});
  return 0;
}

}  // namespace

std::int32_t strength(IntrinsicCall& call) { return accumulate(call, kStrength); }
std::int32_t dexterity(IntrinsicCall& call) { return accumulate(call, kDexterity); }
std::int32_t intelligence(IntrinsicCall& call) { return accumulate(call, kIntelligence); }

}  // namespace intrinsics::practice
