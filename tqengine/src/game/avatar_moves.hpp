#pragma once
// The Avatar's own moves as the game starts and ends them: an animation
// played in the direction it faces, and whether it stands where a fall put
// it under the classic climbing rules.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace game {

// Plays the action in the direction the Avatar's frame shows (0 when none
// does, or without an Avatar); its length in ticks, 1 when it did not start.
std::uint32_t avatar_animate(Game& g, std::uint64_t action);

// Whether the Avatar, landing at p, rests on a diagonal pair of its
// footprint's quarters. When it does not, the flight slides on: it is
// pushed outward from the quarters that held, at least 4 units a tick on
// each axis, with vz 0.
bool avatar_support(Game& g, MovingItem& r, WorldPoint p);

}  // namespace game
