#pragma once
// The Avatar's action handling, once a displayed frame: the player's input
// becomes queued actions, which play for the frame's time.

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

// Whether anything changed that needs a redraw.
bool avatar_actions(AvatarState& s, const ActsData& d, World& w, const AvatarInput& in, float dt);

}  // namespace acts
