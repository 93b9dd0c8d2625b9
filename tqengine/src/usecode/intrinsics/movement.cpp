#include "tqengine/src/usecode/intrinsics/movement.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/throw_arc.hpp"

namespace intrinsics::movement {

namespace {

constexpr std::uint16_t kFlightType = 515;

// How hard a moved item meets what it touches: the horizontal steps count
// a quarter, the largest of the three counts twice, the sum is halved.
std::uint16_t move_force(const StoredItem& from, WorldPoint to) {
  const std::int64_t dx = std::llabs((std::int64_t{to.x} - from.x) >> 2);
  const std::int64_t dy = std::llabs((std::int64_t{to.y} - from.y) >> 2);
  const std::int64_t dz = std::llabs(std::int64_t{to.z} - from.z);
  return static_cast<std::uint16_t>((dx + dy + dz + std::max({dx, dy, dz})) / 2);
}

std::array<std::uint8_t, 4> two_words(std::uint16_t a, std::uint16_t b) {
  return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
          static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8)};
}

// Hits on every item touched after the move, then releases of every item
// touched before it and no longer, and the mover's own release after them.
// Each item touched costs the script a few units besides its events' own
// instructions: a pile of thousands makes one call start thousands of them.
void touch_events(IntrinsicCall& call, std::uint16_t mover, std::uint16_t force,
                  const MoveReport& report) {
  constexpr std::uint64_t kUnitsPerTouched = 4;
  for (const std::uint16_t touched : report.after) {
    start_event_now(call, touched, item_event::kGotHit, two_words(mover, force));
    start_event_now(call, mover, item_event::kHit, two_words(touched, force));
  }
  // Looked up, not walked: the lists may hold a whole pile.
  std::vector<std::uint16_t> still = report.after;
  std::sort(still.begin(), still.end());
  bool released = false;
  for (const std::uint16_t left : report.before) {
    if (std::binary_search(still.begin(), still.end(), left)) continue;
    start_event_now(call, left, item_event::kRelease);
    released = true;
  }
  vm::charge(call.machine, kUnitsPerTouched * (report.after.size() + report.before.size()));
  if (released) start_event_now(call, mover, item_event::kRelease);
}

bool append_fall(IntrinsicCall& call, std::uint16_t item) {
  return queue_request(call, ScriptRequest::Fall{item});
}

}  // namespace

std::int32_t move(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  call.host.set_item_position(item, {arg_word(call, 4), arg_word(call, 6), arg_byte(call, 8)});
  start_event_now(call, item, item_event::kJustMoved);
  return 0;
}

std::int32_t legal_move_to_point(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  const auto before = call.host.item_record(item);
  if (!before || !room_for_request(call)) return 0;
  const WorldPoint to = arg_point(call, 4);
  const auto report = call.host.move_item(item, to, arg_word(call, 8) != 0);
  if (!report) return 0;
  touch_events(call, item, move_force(*before, to), *report);
  // The touched items' events ran at once and may have filled the list.
  if (!queue_request(call, ScriptRequest::Moved{item})) return 0;
  return report->placed ? 1 : 0;
}

std::int32_t legal_move_to_container(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  const Bytes held = read_arg_bytes(call.machine, call.pid, call.stack, arg_dword(call, 4), 2);
  if (!call.host.fits_in_container(item, bytes::load_u16(held.data()), true)) return 0;
  start_event_now(call, item, item_event::kJustMoved);
  return 1;
}

// Only a descent leaves carried items behind, each to fall; which of those
// resting on top stay is known only after the move, so room is asked for
// all of them first: a refused call moves nothing.
std::int32_t ascend(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  const std::int32_t amount = arg_sword(call, 4);
  if (amount < 0 && !room_for_requests(call, call.host.items_touching(item, true, false).size()))
    return 0;
  const RaiseReport r = call.host.move_up(item, amount);
  for (const std::uint16_t n : r.left_behind) {
    requests::append(call.machine.requests, ScriptRequest::Fall{n});
  }
  return r.moved ? 1 : 0;
}

std::int32_t fall(IntrinsicCall& call) {
  append_fall(call, arg_item(call));
  return 0;
}

std::int32_t grab(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  const std::vector<std::uint16_t> on_top = call.host.items_on_top(item);
  if (!room_for_requests(call, on_top.size())) return 0;
  for (const std::uint16_t n : on_top)
    requests::append(call.machine.requests, ScriptRequest::Fall{n});
  for (const std::uint16_t n : call.host.items_touching(item, false, true)) {
    start_event_now(call, n, item_event::kRelease);
  }
  return 0;
}

std::int32_t hurl(IntrinsicCall& call) {
  if (!room_for_request(call)) return 0;
  const std::uint16_t item = arg_item(call);
  const std::uint16_t pid =
      procs::insert(call.machine, std::nullopt, NativeBody{}, item, kFlightType);
  requests::append(call.machine.requests,
                   ScriptRequest::Launch{item, pid, arg_sword(call, 4), arg_sword(call, 6),
                                         arg_sword(call, 8), arg_sword(call, 10)});
  return pid;
}

std::int32_t shoot(IntrinsicCall& call) {
  const std::uint16_t item = arg_item(call);
  const auto record = call.host.item_record(item);
  if (!record || call.host.container_of(item).kind == holder::kContainer) return 0;
  const std::int32_t speed = std::max<std::int32_t>(arg_word(call, 8), 1);
  const std::int32_t gravity = arg_word(call, 10);
  const items::ThrowArc arc =
      items::throw_arc({record->x, record->y, record->z}, arg_point(call, 4), speed, gravity);
  queue_request(call, ScriptRequest::Launch{item, 0, arc.vx, arc.vy, arc.vz, gravity});
  return 0;
}

std::int32_t explode(IntrinsicCall& call) {
  const std::size_t size = call.arguments.size();
  std::uint8_t flag = 1;
  if (size >= 5 && size <= 7) flag = 0;
  if (size > 7) flag = arg_word(call, 6) != 0 ? 1 : 0;
  queue_request(call, ScriptRequest::Explode{flag, arg_item(call)});
  return 0;
}

std::int32_t receive_hit(IntrinsicCall& call) {
  queue_request(call, ScriptRequest::Hit{arg_item(call), arg_word(call, 4), arg_word(call, 10),
                                         arg_sword(call, 8),
                                         static_cast<std::uint32_t>(arg_word(call, 6) & 7)});
  return 0;
}

std::int32_t ignite_chaos(IntrinsicCall& call) {
  queue_request(call, ScriptRequest::IgniteChaos{arg_word(call, 0), arg_word(call, 2)});
  return 0;
}

}  // namespace intrinsics::movement
