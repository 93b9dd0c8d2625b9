#pragma once
// The Avatar's aimed action (grant peace): its start; its steps come with
// the target pick.

#include "tqengine/src/game/game.hpp"

namespace game::target_sequence {

// With scripts: a native process for the Avatar that scripts can wait on,
// the Avatar's wind-up animation, and the sequence at its first stage,
// waiting for the animation to play out. Replaces a sequence in progress.
void start(Game& g);

}  // namespace game::target_sequence
