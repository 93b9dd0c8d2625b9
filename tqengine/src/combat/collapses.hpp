#pragma once
// Actors whose death animation has ended: what they hold falls at their
// feet and they become bodies, taken out of play.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace combat {

// Drops the actor's contents where it stands and strikes it down; the body
// gains stored flags 0x0880. Nothing for an actor not on the map.
void collapse(Game& g, ItemNumber actor);

// Tick step: every actor of the World's death queue collapses.
bool collapse_dead(Game& g, game::TickScratch& scratch);

}  // namespace combat
