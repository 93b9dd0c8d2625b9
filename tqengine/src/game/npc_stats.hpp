#pragma once
// The tick's countdowns on the NPC stats table.

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game::npc_stats {

// Tick step: for NPCs 1 to 255 the stun and feign-death counters count down;
// a living NPC whose feigned death reaches its rising point gets up.
bool count_down(Game& g, TickScratch&);

// Marks the NPC dead or alive; nothing for a number without a record.
void set_dead(Game& g, ItemNumber npc, bool dead);

}  // namespace game::npc_stats
