#pragma once
// The turns of changelings: creatures that began their turns in their own
// shape take a disguise, reveal themselves, lie down as if dead and rise.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

inline constexpr std::uint32_t kChangelingShape = 357;
inline constexpr std::uint32_t kDisguiseShape = 1;

// The decision of a changeling's turn, by the state in its record.
void changeling_turn(Game& g, ItemNumber actor, CombatRecord& record);

}  // namespace combat
