#pragma once
// What the game does for the scripts' requests to send an actor somewhere
// and to set one wandering.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace path {

// The walker stops wandering and walking; a new follower takes it to the
// target and finishes the request's process when it ends.
void carry_out(Game& g, const ScriptRequest::Pathfind& r);
// The NPC starts wandering afresh.
void carry_out(Game& g, const ScriptRequest::SetActivity& r);

}  // namespace path
