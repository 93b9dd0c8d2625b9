#pragma once
// A falling Avatar with the walk held catches a ledge ahead of it: its
// flight ends where it hangs, and the processes waiting for its landing
// finish with 0.

#include "tqengine/src/game/game.hpp"

namespace avatar {

// Tried once a tick after the moving items' snapshot; nothing for a dead
// Avatar, one without an action state or one that is not falling.
void catch_ledge(Game& g);

}  // namespace avatar
