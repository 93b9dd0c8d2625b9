#pragma once
// The player's throw: the item leaves the Avatar's hands at the throw's
// start, aimed at the chosen point with a spread that the Avatar's
// dexterity narrows, and flies as a moving item that lands on later ticks.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/move_steps.hpp"
#include "tqengine/src/world/point.hpp"

namespace items {

// The dexterity of an Avatar without a stats record.
inline constexpr std::int32_t kDefaultDexterity = 10;
// The aim's spread is kSpreadBase - kSpreadPerDexterity * dexterity, at
// least kMinSpread, on each of x and y.
inline constexpr std::int32_t kSpreadBase = 120;
inline constexpr std::int32_t kSpreadPerDexterity = 4;
inline constexpr std::int32_t kMinSpread = 20;

// The spread of the Avatar's aim.
std::int32_t aim_spread(const Game& g);
// Releases what touched the item and lets what rested on it fall, then
// places it at the throw's start and launches it toward the target. An
// item whose start cannot be found stays where it was.
void throw_item(Game& g, ItemNumber item, WorldPoint target, const MoveSnapshot& before);

}  // namespace items
