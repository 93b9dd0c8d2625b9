#pragma once
// What combat and the tick do to the Avatar's actions: a knock-down, a
// recoil, holding a block, an interruption, and catching a ledge while it
// falls.

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

void knock_down(AvatarState& s, bool dazed);
void recoil(AvatarState& s, bool quiet);
void keep_blocking(AvatarState& s);
void interrupt(AvatarState& s);
// Tried while the Avatar falls with the walk held: hangs it from a ledge
// 64, 32, 16 or 0 units ahead. False leaves the Avatar where it was.
bool catch_ledge(AvatarState& s, const ActsData& d, World& w);

}  // namespace acts
