/*
 * Carries out script calls whose effects outlast the call: animations, activities, scheduled
 * events, paths, teleports and new actors. Each function reads its operands from the call's
 * argument block and then acts at once through the host, inserts a process for the script to wait
 * on, appends a request for the game, or combines these. A function that needs a request asks for
 * room before it touches actors, processes or the free numbers, so a full list leaves no half-done
 * work. Where a request names a process, that process is inserted first, because the request
 * carries its id.
 */
#include "tqengine/src/usecode/intrinsics/actor_moves.hpp"

#include <algorithm>
#include <array>

#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/item_events.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics::actor_moves {

namespace {

constexpr std::uint16_t kLastDirection = 7;
constexpr std::uint32_t kUnstartedAnimTicks = 4;
// Floor for an animation that did start: one of 1 tick gets a timer of 2, one of 9 keeps its 9.
constexpr std::uint32_t kShortestAnimTimer = 2;
constexpr std::uint16_t kCombatActivity = 1;
constexpr std::uint16_t kRestActivity = 0;
constexpr std::uint16_t kStandActivity = 2;
constexpr std::uint32_t kStandAction = 2;
constexpr std::uint32_t kScheduleEvent = 8;
// Bytes needed before the activity at byte 4 is read.
constexpr std::size_t kActivityBlock = 6;

std::uint16_t insert_timer(IntrinsicCall& call, std::uint16_t item, std::uint32_t ticks) {
  return procs::insert(call.machine, std::nullopt, TimerBody{ticks}, item, actor_process::kTimer);
}

std::uint16_t insert_native(IntrinsicCall& call, std::uint16_t item, std::uint16_t type) {
  return procs::insert(call.machine, std::nullopt, NativeBody{}, item, type);
}

// Gives 0 when the machine does not find the calling process, so the request built from it then
// names no item.
std::uint16_t caller_item(IntrinsicCall& call) {
  const Process* self = vm::find(call.machine, call.pid);
  return self == nullptr ? 0 : self->item;
}

struct TeleportArgs {
  std::uint16_t actor = 0;
  WorldPoint point;
  std::uint16_t map = 0;
};

// Sent off the current map: the record carries the destination; the actor
// leaves this World when the map is no other loaded one's.
void send_away(IntrinsicCall& call, const TeleportArgs& t) {
  change_item_position(call, t.point.x, t.point.y, t.point.z, static_cast<std::uint8_t>(t.map));
  const auto now_on = call.host.item_map(t.actor);
  // A map the host cannot name counts as a different one, so the flag is true for it too.
  call.host.remove_item_from_map(t.actor, !now_on || *now_on != t.map);
}

// Used when the destination is the current map. The actor is taken off the map while its record
// still holds the old position, and only then is the new one written. The request follows, and an
// actor that lands in the fast area enters it within this same call.
void move_here(IntrinsicCall& call, const TeleportArgs& t) {
  call.host.remove_item_from_map(t.actor, false);
  change_item_position(call, t.point.x, t.point.y, t.point.z, static_cast<std::uint8_t>(t.map));
  requests::append(call.machine.requests,
                   ScriptRequest::MoveWithinMap{t.actor, caller_item(call), t.point});
  if (call.host.in_fast_area(t.point.x, t.point.y)) enter_fast_area_now(call, t.actor);
}

// A process that the game finishes when it is done; the caller waits on it.
std::uint16_t wait_for_game(IntrinsicCall& call, std::uint16_t item) {
  // The id goes back to the caller because the request must tell the game which process to finish;
  // until that happens the script stays waiting.
  const std::uint16_t p = insert_native(call, item, actor_process::kTeleportWait);
  procs::wait_on(call.machine, call.pid, p, false);
  return p;
}

}  // namespace

std::int32_t do_anim(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  const std::uint16_t action = arg_word(call, 4);
  std::uint16_t direction = arg_word(call, 6);
  // Any value above 7 keeps the actor's present facing, so 8 and 65535 mean the same.
  if (direction > kLastDirection) direction = call.host.actor_dir(n);
  const AnimOutcome anim = call.host.actor_anim_start(n, action, direction);
  // An inert actor reports a start of 0 ticks. It must leave here, or the floor below would turn
  // its 0 into a timer of 2.
  if (anim.started && anim.ticks == 0) return 0;
  const std::uint32_t ticks =
      anim.started ? std::max(anim.ticks, kShortestAnimTimer) : kUnstartedAnimTicks;
  const std::uint16_t pid = insert_timer(call, n, ticks);
  call.host.set_anim_pid(n, pid);
  return pid;
}

std::int32_t set_activity(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  // A block shorter than 6 bytes reads as activity 0, which is rest.
  const std::uint16_t activity = call.arguments.size() >= kActivityBlock ? arg_word(call, 4) : 0;
  if (activity == kCombatActivity) {
    call.host.set_in_combat(n, true);
    return 0;
  }
  // Only rest needs a request. The test stands before combat is left, so a refusal keeps the
  // actor's combat state as it was.
  if (activity == kRestActivity && !room_for_request(call)) return 0;
  call.host.set_in_combat(n, false);
  // One tick serves rest, a stand animation that did not start, and any activity without a branch
  // here: activity 5 just leaves combat and returns a 1-tick timer.
  std::uint32_t ticks = 1;
  if (activity == kRestActivity) {
    requests::append(call.machine.requests, ScriptRequest::SetActivity{n});
  } else if (activity == kStandActivity) {
    const AnimOutcome anim = call.host.actor_anim_start(n, kStandAction, call.host.actor_dir(n));
    if (anim.started) ticks = anim.ticks;
  }
  return insert_timer(call, n, ticks);
}

std::int32_t schedule(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  // Only statistics that say dead stop the event; an item without NPC statistics goes on.
  if (const auto s = call.host.npc_stats(n); s && s->dead) return 0;
  // The time is one four-byte argument: a block that cuts it short gives 0.
  const std::uint32_t d4 = arg_dword(call, 4);
  std::array<std::uint8_t, 4> time{};
  // Lowest byte first: 0x00012345 becomes 45 23 01 00.
  for (std::size_t i = 0; i < time.size(); ++i) time[i] = static_cast<std::uint8_t>(d4 >> (8 * i));
  return start_event_now(call, n, kScheduleEvent, time);
}

std::int32_t pathfind_to_point(IntrinsicCall& call) {
  if (!room_for_request(call)) return 0;
  const std::uint16_t n = arg_item(call);
  const WorldPoint to{arg_word(call, 4), arg_word(call, 6), arg_byte(call, 8)};
  const std::uint16_t pid = insert_native(call, n, actor_process::kPath);
  requests::append(call.machine.requests, ScriptRequest::Pathfind{pid, n, to, 0});
  return pid;
}

std::int32_t pathfind_to_item(IntrinsicCall& call) {
  const std::uint16_t n = arg_item(call);
  const auto target = call.host.item_record(arg_word(call, 4));
  if (!target || !room_for_request(call)) return 0;
  // The target's position is copied now and the request does not name the target, so a later move
  // of it does not change this point.
  const WorldPoint to{target->x, target->y, target->z};
  const std::uint16_t pid = insert_native(call, n, actor_process::kPath);
  requests::append(call.machine.requests,
                   ScriptRequest::Pathfind{pid, n, to, std::int32_t{arg_word(call, 6)}});
  return pid;
}

std::int32_t teleport(IntrinsicCall& call) {
  const TeleportArgs t{arg_item(call),
                       {arg_word(call, 4), arg_word(call, 6), arg_word(call, 8)},
                       arg_word(call, 10)};
  const std::uint16_t here = call.host.current_map();
  const bool npc = t.actor >= 2 && t.actor <= kLastNpc;
  // Every way but sending an actor off the map leaves a request.
  const bool sent_away = t.map != here && t.actor != kAvatar;
  if (!sent_away && !room_for_request(call)) return 0;
  // The order of the tests matters. The Avatar is picked out first, as the second branch would
  // send it away without a request. The third is reached only when the destination is the current
  // map, so an NPC not on it has to be fetched, and whatever remains is moved directly.
  if (t.actor == kAvatar && t.map != here) {
    const std::uint16_t p = wait_for_game(call, kAvatar);
    requests::append(call.machine.requests, ScriptRequest::ChangeMap{t.map, call.pid, p, t.point});
  } else if (t.map != here) {
    send_away(call, t);
  } else if (npc && !call.host.item_on_map(t.actor)) {
    const std::uint16_t p = wait_for_game(call, t.actor);
    requests::append(call.machine.requests, ScriptRequest::BringHere{t.actor, p, t.point});
  } else {
    move_here(call, t);
  }
  return 0;
}

std::int32_t create_actor(IntrinsicCall& call) {
  const std::uint16_t shape = arg_word(call, 4);
  const std::uint16_t frame = arg_word(call, 6);
  if (!room_for_request(call)) return 0;
  auto& free = call.machine.free_npc_numbers;
  // Each try takes its number off the list, so the loop ends with the list.
  while (!free.empty()) {
    const std::uint16_t n = free.front();
    // A number the host refuses stays off the list as well, so later calls do not try it again.
    free.erase(free.begin());
    if (!call.host.create_actor(n, shape, frame).created) continue;
    requests::append(call.machine.requests, ScriptRequest::ActorCreated{n});
    // Low byte first, for the address in the first argument: actor 300 is written as 44, 1. When
    // the numbers run out nothing is written and the result is 0.
    const std::array<std::uint8_t, 2> out = {static_cast<std::uint8_t>(n),
                                             static_cast<std::uint8_t>(n >> 8)};
    write_arg_bytes(call, arg_dword(call, 0), out);
    return n;
  }
  return 0;
}

}  // namespace intrinsics::actor_moves
