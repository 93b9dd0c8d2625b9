/*
 * Tests the two queues for room and records a refusal in the machine's heap failure, so a body
 * only has to return after a false answer.
 */
#include "tqengine/src/usecode/intrinsics/queues.hpp"

namespace intrinsics {

// heap::message names the bounds.
static_assert(events::kMaxQueued == 16384 && requests::kMaxQueued == 16384 &&
              kMaxPlayingSounds == 1024);

bool room_for_event(IntrinsicCall& call) {
  if (events::has_room(call.machine.events)) return true;
  call.machine.heap.failure = HeapError::EventQueueFull;
  return false;
}

bool room_for_request(IntrinsicCall& call) { return room_for_requests(call, 1); }

// All or nothing: with room for two, asking for three fails and records RequestListFull.
bool room_for_requests(IntrinsicCall& call, std::size_t count) {
  if (requests::has_room(call.machine.requests, count)) return true;
  call.machine.heap.failure = HeapError::RequestListFull;
  return false;
}

}  // namespace intrinsics
