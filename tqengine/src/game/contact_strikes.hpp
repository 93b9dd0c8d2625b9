#pragma once
// What the moving items struck this tick: each item that met another while
// flying or falling hits it (hit and gotHit with a strike value from how far
// it moved), and an item that moved strikes and lets go of what it touches.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game {

// Tick step: the moved items of the snapshot against the pairs met.
bool strike_contacts(Game& g, TickScratch& scratch);

}  // namespace game
