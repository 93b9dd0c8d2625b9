#pragma once
// The Avatar's aimed action (grant peace): its start and its stages. The
// effect of the pick is the combat module's (combat/target_sequence.hpp).

#include <optional>

#include "tqengine/src/game/game.hpp"

namespace game::target_sequence {

// With scripts: a native process for the Avatar that scripts can wait on,
// the Avatar's wind-up animation, and the sequence at its first stage,
// waiting for the animation to play out. Replaces a sequence in progress,
// whose process is finished with 0.
void start(Game& g);

// What the player picked, and the sequence's process, which the caller
// finishes with 0 once the pick has taken effect.
struct Picked {
  ItemNumber item = 0;
  std::uint16_t pid = 0;
};

// One tick of the sequence: it is dropped without scripts or once its
// process is gone; otherwise the countdown runs, then the second wind-up
// animation, then the swing with the player's target pick put up, and the
// sequence waits for the pick. Once the pick has answered the sequence ends
// and its pick is returned.
std::optional<Picked> step(Game& g);

}  // namespace game::target_sequence
