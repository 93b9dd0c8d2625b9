#pragma once
// Whether the Avatar can get at an item. An item is judged where its
// outermost container is (world::outermost_container: "inside a container"
// links only, at most 64 steps), so a coin in a chest is as near as the
// chest; whatever the Avatar carries, however deeply nested, is always at
// hand. A missing item is simply out of reach.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace items {

// The range of the sight-line test for the player's item operations.
inline constexpr std::int32_t kReachRange = 160;

// Along clear sight lines from the Avatar to the outermost container.
bool can_reach(const Game& g, ItemNumber n);
// Compares stored positions only: the larger of the x and y distances
// against `horizontal`, the z distance against `vertical`. The item
// windows use it to close those the Avatar walked away from.
bool within_reach(const Game& g, ItemNumber n, std::int32_t horizontal, std::int32_t vertical);

}  // namespace items
