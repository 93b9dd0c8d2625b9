#pragma once
// The Avatar's aimed action, stage by stage: the wind-up animations, the
// player's pick of a target and its effect.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace combat {

// The tick's step of the aimed action started by game::target_sequence.
bool step_target_sequence(Game& g, game::TickScratch& scratch);

}  // namespace combat
