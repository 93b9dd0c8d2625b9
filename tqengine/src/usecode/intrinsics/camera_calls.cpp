/*
 * Passes camera orders from scripts to the game by queueing requests, and sets the quake strength
 * directly in the machine. Only the pan creates a process, whose pid lets a script wait for it.
 */
#include "tqengine/src/usecode/intrinsics/camera_calls.hpp"

#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics::camera {

namespace {

// Words x and y and byte z, by value, from byte 0.
WorldPoint point_argument(const IntrinsicCall& call) {
  return {arg_word(call, 0), arg_word(call, 2), arg_byte(call, 4)};
}

}  // namespace

std::int32_t scroll_to(IntrinsicCall& call) {
  // Checked before the process is made; otherwise a pan without a queued request would have
  // nothing to finish it.
  if (!room_for_request(call)) return 0;
  const std::uint16_t pid = procs::insert(call.machine, std::nullopt, NativeBody{}, 0, kScrollType);
  // The request carries the pid so that the game knows which process to finish.
  requests::append(call.machine.requests, ScriptRequest::CameraScroll{pid, point_argument(call)});
  return pid;
}

std::int32_t set_center_on(IntrinsicCall& call) {
  const std::uint16_t item = arg_word(call, 0);
  // Item 0 turns following off, and any other number turns it on for that item.
  const auto follow = static_cast<std::uint16_t>(item != 0 ? 1 : 0);
  queue_request(call, ScriptRequest::CameraFollow{follow, item});
  return 0;
}

std::int32_t move_to(IntrinsicCall& call) {
  queue_request(call, ScriptRequest::CameraMove{point_argument(call)});
  return 0;
}

std::int32_t start_quake(IntrinsicCall& call) {
  call.machine.quake = arg_word(call, 0);
  return 0;
}

}  // namespace intrinsics::camera
