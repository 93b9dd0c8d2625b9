#pragma once
// The Avatar in the frame update: the player's input played through the
// Avatar's action handling in real time, before the frame's ticks, and the
// reports the handling leaves (a hurt, a fall, practice, a blow) carried out
// on the Game. Without an action state only the Avatar's contacts are
// tracked.

#include "tqengine/src/game/game.hpp"

namespace avatar {

// One frame of the Avatar's actions with the frame time (clamped to
// [0, 0.5] s): stasis empties the input; a falling Avatar only glides on;
// a dead one does nothing. Whether the handling reported a change.
bool frame(Game& g, const AvatarInput& input, float dt);

// The Avatar's sounds of this frame become game events, ahead of the
// other actors' steps.
void post_sounds(Game& g);

// The action state exists and is not idle.
bool busy(const Game& g);

}  // namespace avatar
