#pragma once
// The small operations of NPC combat turns: an actor's combat record begins
// (its walks and scripts stopped, its cast event started), a new enemy is
// picked, the direction from one actor to another, and the two animation
// choices of a turn: the ready stance, and attacking or waiting.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// Usecode event started on an actor whose combat turns begin.
inline constexpr std::uint32_t kCastEvent = 17;

// Cancels the actor's paths, wandering and script processes, starts its
// cast event while scripts run, and gives it a fresh combat record.
void begin_turns(Game& g, ItemNumber actor);

// The first actor near this one (within the radius, in search order) that
// it may attack, that is not its first target and whose alignment meets its
// enemy alignment becomes its target. False when none does.
bool find_target(Game& g, ItemNumber actor, std::int32_t radius);

// The direction (0 to 7) from a's footprint centre to b's; 0 when either is
// not in the World.
std::uint64_t direction_to(const Game& g, ItemNumber a, ItemNumber b);

// The ready stance in the direction, or standing when the shape has none.
void stand_ready(Game& g, ItemNumber actor, std::uint64_t direction);

// One draw decides between an attack (actions 47 and 48, as the shape has
// them) and a wait of 60 or 90 ticks; a shape without either always waits.
void attack_or_wait(Game& g, ItemNumber actor, CombatRecord& record);

}  // namespace combat
