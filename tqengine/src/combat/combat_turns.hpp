#pragma once
// The combat turns of the NPCs in the combat map: each picks its target,
// turns toward it an eighth at a time, walks up to it on a follower of its
// own, attacks when it is in reach and strikes at the attack's reach frame,
// pausing between decisions on its wait countdown.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"
#include "tqengine/src/path/followers.hpp"

namespace combat {

// Every member of the combat map but the Avatar takes its turn, after the
// records of actors that left the map are dropped. Their approaches count
// toward `searches`.
void take_turns(Game& g, path::SearchWork* searches = nullptr);
// Tick step: take_turns, the approaches' searches counting toward the
// tick's (the scratch's search_work).
bool step_turns(Game& g, game::TickScratch&);

}  // namespace combat
