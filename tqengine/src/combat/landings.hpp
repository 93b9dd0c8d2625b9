#pragma once
// Actors that come down from a fall: a high fall hurts (a fall of 104 or
// more kills), a low one plays the landing animation. The processes waiting
// for any landed item finish with 0.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace combat {

// The damage a fall of the height does to an actor with these hit points;
// 0 for a fall that does not hurt.
std::int32_t fall_damage(std::int32_t height, std::int32_t hit_points);

// Tick step: each landing of the tick in turn.
bool land_all(Game& g, game::TickScratch& scratch);

}  // namespace combat
