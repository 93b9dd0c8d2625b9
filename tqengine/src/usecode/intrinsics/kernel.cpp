/*
 * Serves scripts from the machine's own state: its random generator, string heap, process table
 * and request list. The host is asked only to reset an item or to test a placement. The process
 * reset takes the most care, since it ends processes at once but may leave stopping a flight or an
 * animation to a queued request, and so must secure room in the list first.
 */
#include "tqengine/src/usecode/intrinsics/kernel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <variant>

#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics::kernel {

std::int32_t random(IntrinsicCall& call) {
  const std::uint16_t n = arg_word(call, 0);
  // Stepped before n is tested, so a call with 0 still advances the sequence.
  const std::uint32_t r = call.machine.random.next();
  return n == 0 ? 0 : static_cast<std::int32_t>(r % n);
}

std::int32_t rnd_range(IntrinsicCall& call) {
  if (call.arguments.size() < 2) return 0;
  const std::int32_t low = arg_sword(call, 0);
  const std::int32_t high = arg_sword(call, 2);
  if (low >= high) return low;
  // From -2 to 3 the span is 6. The widest range has 65536 values, which fits.
  const auto span = static_cast<std::uint32_t>(high - low + 1);
  return low + static_cast<std::int32_t>(call.machine.random.next() % span);
}

std::int32_t num_to_str(IntrinsicCall& call) {
  const std::string text = fmt::format("{}", arg_sword(call, 0));
  return heap::new_string(call.machine.heap, Bytes(text.begin(), text.end()));
}

std::int32_t num_processes(IntrinsicCall& call) {
  const std::size_t n = call.machine.processes.count_live(arg_word(call, 0), arg_word(call, 2));
  return static_cast<std::int32_t>(n);
}

std::int32_t reset_ref(IntrinsicCall& call) {
  const std::uint16_t item = arg_word(call, 0);
  if (call.arguments.size() < 4) {
    procs::terminate_matching(call.machine, item, 0, call.pid);
    return 0;
  }
  const std::uint16_t type = arg_word(call, 2);
  ScriptRequestList& list = call.machine.requests;
  const bool stops_flight = item != 0 && (type == procs::kAnyType || type == kThrowType);
  // A hit for the item waits in this tick's list: its animation must stop
  // only after the hit has been carried out.
  const bool stops_later = item != 0 && type == kAnimTimerType && list.hit_pending(item);
  // Asked before any process is ended, so that a refused call changes nothing.
  if ((stops_flight || stops_later) && !room_for_request(call)) return 0;
  procs::terminate_matching(call.machine, item, type, call.pid);
  if (stops_flight) {
    requests::append(list, ScriptRequest::StopFlight{item});
  } else if (stops_later) {
    requests::append(list, ScriptRequest::StopAnimation{item});
  } else if (item != 0 && type == kAnimTimerType) {
    // No hit is waiting for the item, so the reset need not be queued.
    call.host.reset_item(item);
  }
  return 0;
}

std::int32_t set_avatar_in_stasis(IntrinsicCall& call) {
  call.machine.avatar_in_stasis = arg_word(call, 0) != 0;
  return 0;
}

std::int32_t can_exist_at(IntrinsicCall& call) {
  const WorldPoint at{arg_word(call, 2), arg_word(call, 4), arg_byte(call, 6)};
  // One word is both switch and value: 0 means that no item is ignored.
  const std::uint16_t ignored = arg_word(call, 10);
  return call.host.fits_at_point(arg_word(call, 0), at, arg_byte(call, 8), ignored != 0, ignored)
             ? 1
             : 0;
}

}  // namespace intrinsics::kernel
