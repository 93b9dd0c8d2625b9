/*
 * Puts requests meant for the player into the machine's event queue; target also makes a process,
 * whose pid goes back to the script.
 */
#include "tqengine/src/usecode/intrinsics/player_calls.hpp"

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/intrinsics/queues.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace intrinsics::player {

std::int32_t target(IntrinsicCall& call) {
  // Room is asked first, so a full queue leaves no process behind waiting for a pick that was
  // never announced.
  if (!room_for_event(call)) return 0;
  const std::uint16_t pid =
      procs::insert(call.machine, std::nullopt, NativeBody{}, 0, events::kTargetType);
  events::push(call.machine.events, GameEvent::Target{pid});
  return pid;
}

std::int32_t close_item_gumps(IntrinsicCall& call) {
  queue_event(call, GameEvent::CloseAllGumps{});
  return 0;
}

std::int32_t play_endgame(IntrinsicCall& call) {
  queue_event(call, GameEvent::Endgame{});
  return 0;
}

}  // namespace intrinsics::player
