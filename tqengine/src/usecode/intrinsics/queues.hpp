#pragma once
// What a body may queue for the player (game events) and for the game
// (script requests). Both queues are bounded: a body asks for room before it
// makes anything the entry would carry (a process to wait on, a changed
// record), and a full queue refuses. The refusal fails the calling process
// once the body returns, as a refused heap allocation does; what is queued
// already stays and is carried out as usual.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace intrinsics {

bool room_for_event(IntrinsicCall& call);
bool room_for_request(IntrinsicCall& call);
// Room for `count` requests at once: a body that queues several asks for
// all of them before it changes anything.
bool room_for_requests(IntrinsicCall& call, std::size_t count);

// Whether the event (request) went in: false when the queue refused it.
template <class Kind>
bool queue_event(IntrinsicCall& call, Kind&& event) {
  if (!room_for_event(call)) return false;
  events::push(call.machine.events, std::forward<Kind>(event));
  return true;
}

template <class Kind>
bool queue_request(IntrinsicCall& call, Kind&& request) {
  if (!room_for_request(call)) return false;
  requests::append(call.machine.requests, std::forward<Kind>(request));
  return true;
}

}  // namespace intrinsics
