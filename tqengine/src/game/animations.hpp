#pragma once
// The tick steps over what moves by itself in the World: the actors'
// animations with what they leave for the game, and the animated scenery;
// and the frame's step sounds handed to the player.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game::animations {

// Advances every running actor animation; the actors that stepped off their
// support are kept for a later step of the tick.
bool step_actors(Game& g, TickScratch& scratch);
// Advances the animated scenery; each item in the fast area that changed
// frame gets its anim event.
bool step_scenery(Game& g, TickScratch&);

// Footsteps and animation sounds of the frame become game events: the
// animation's own sound plays at the item, a footstep is an item sound.
void post_step_sounds(Game& g);

}  // namespace game::animations
