#pragma once
// The ordinary decision of an NPC's combat turn: whom to fight, turning
// toward it, walking up to it and starting the attack.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/path/followers.hpp"

namespace combat {

inline constexpr std::uint64_t kAttackAction = 7;
// Waits after a decision that led nowhere.
inline constexpr std::uint32_t kNoTargetWait = 30;
inline constexpr std::uint32_t kNoAttackWait = 30;
inline constexpr std::uint32_t kWalkEndWait = 10;
// A follower is made anew after this many approach turns.
inline constexpr std::uint32_t kFollowerTurns = 14;

// The reach of an animation frame entry: 0 strikes no blow.
std::uint32_t reach_of(const AnimFrame& entry);

// The actor stops: its own follower, its path followers and, while scripts
// run, its processes.
void halt_actor(Game& g, ItemNumber actor, CombatRecord& record);

// Target, turn, approach or strike. With `searches`, an approach that would
// search for a path once the tick's searches are spent waits a tick.
void fighting_turn(Game& g, ItemNumber actor, CombatRecord& record,
                   path::SearchWork* searches = nullptr);

}  // namespace combat
