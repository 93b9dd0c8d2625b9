#pragma once
// The producers of the Avatar's queued moves: a turn, a step, a run, a
// careful step, and the choice of a jump.

#include <cstdint>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

// A turn toward the direction, else a step, a run or a careful step.
void queue_move(AvatarState& s, const ActsData& d, World& w, bool run, bool careful,
                std::uint64_t direction);
// Turning steps toward the direction; whether anything was queued.
bool turn_to(AvatarState& s, std::uint64_t direction, bool force);
// A careful step, or a look down over a drop ahead.
void careful_step(AvatarState& s, const ActsData& d, World& w, std::uint64_t direction);
// What a jump press queues outside combat mode.
void queue_jump(AvatarState& s, const ActsData& d, World& w, const AvatarInput& in);

}  // namespace acts
