#pragma once
// The turns of changelings: creatures that began their turns in their own
// shape take a disguise, reveal themselves, lie down as if dead and rise.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/path/followers.hpp"

namespace combat {

inline constexpr std::uint32_t kChangelingShape = 357;
inline constexpr std::uint32_t kDisguiseShape = 1;

// The decision of a changeling's turn, by the state in its record; its
// approaches count toward `searches` as fighting_turn's do.
void changeling_turn(Game& g, ItemNumber actor, CombatRecord& record,
                     path::SearchWork* searches = nullptr);

}  // namespace combat
