#pragma once
// The fast area's events and the test whether one actor may attack another.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace world {

// Recomputes the fast area around the Avatar: entering items get their
// enter event, leaving ones their leave event (or end as temporaries).
void fast_area_events(Game& g);

// Whether actor a may attack item b. Reads and changes nothing.
bool item_event_check(const Game& g, ItemNumber a, ItemNumber b);

}  // namespace world

namespace game {

// Tick step: the fast-area events every tenth tick, and on any tick while a
// refresh is asked for.
bool run_fast_area_events(Game& g, TickScratch&);

}  // namespace game
