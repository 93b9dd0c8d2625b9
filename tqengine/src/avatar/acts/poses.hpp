#pragma once
// The Avatar's held poses and the moves others make of it: standing,
// hanging, after a teleport, restored from the side file, and the weapon
// drawn over it.

#include <cstdint>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

// Shows frame 0 of the stance in the facing direction.
void stand_pose(AvatarState& s, const ActsData& d, World& w);
// Shows frame 0 of hanging (action 45) in the facing direction.
void hang_pose(AvatarState& s, const ActsData& d, World& w);
// The Avatar was moved by travel: it stands, set onto a surface within 16.
void after_teleport(AvatarState& s, const ActsData& d, World& w);
// A saved pose: lying down (it gets up next) or hanging from a ledge.
void restore(AvatarState& s, const ActsData& d, World& w, std::uint64_t direction, bool down);
// Sets the Avatar's overlay to the weapon it holds in this pose, or none.
void weapon_overlay(AvatarState& s, const ActsData& d, World& w);

}  // namespace acts
