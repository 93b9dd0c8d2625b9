#pragma once
// The fast area's events and the test whether one actor may attack another.

#include "tqengine/src/game/game.hpp"

namespace world {

// Takes an actor out of play. Combat does that, above this module, so the
// caller lends it.
using StrikeDown = void (*)(Game&, ItemNumber);

// Recomputes the fast area around the Avatar: entering items get their
// enter event, leaving ones their leave event, or end as temporaries:
// creatures are struck down, other items removed. False when no item
// entered or left: the pass changed nothing a second pass would see, so
// one run again at once would do nothing.
bool fast_area_events(Game& g, StrikeDown strike_down);

// Whether actor a may attack item b. Reads and changes nothing.
bool item_event_check(const Game& g, ItemNumber a, ItemNumber b);

}  // namespace world

namespace game {

// The tick's fast-area events: every tenth tick, and on any tick while a
// refresh is asked for.
void fast_area_events_due(Game& g, world::StrikeDown strike_down);

}  // namespace game
