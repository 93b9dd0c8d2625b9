#pragma once
// The script requests that set items flying, falling or still.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace gravity {

// Hurled or shot: the item flies with the request's velocity and gravity,
// and the request's process waits for the landing.
void carry_out(Game& g, const ScriptRequest::Launch& r);
// Dropped: an item that can fall (not a roof-map shape, not fixed, not
// weightless) falls with gravity 4.
void carry_out(Game& g, const ScriptRequest::Fall& r);
// Stopped: the flight ends where it is and its processes finish with 0.
void carry_out(Game& g, const ScriptRequest::StopFlight& r);

}  // namespace gravity
