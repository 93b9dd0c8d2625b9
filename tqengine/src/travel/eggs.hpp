#pragma once
// The tick's egg steps: the first egg of a new game, and the eggs the
// Avatar comes near, whose teleports may take it to another map.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace travel {

// On a new game's first tick, the first egg on the map (shape 73, quality
// 36, in record order) hatches; without one a line says so.
bool hatch_first_egg(Game& g, game::TickScratch&);
// The egg query's entries in order: a hatch starts the egg's hatch event,
// a teleport moves the Avatar. A teleport that moved the Avatar ends the
// tick.
bool query_eggs(Game& g, game::TickScratch&);

}  // namespace travel
