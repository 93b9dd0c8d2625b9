#pragma once
// The steps of the timed effects: an item timer's frames, a delayed
// effect's stages and the revival countdowns.

#include <cstdint>
#include <vector>

#include "tqengine/src/game/game.hpp"

namespace timers {

// One tick of an item timer: shows its next frame, or once its cycles run
// out removes the item and appends its pid to `finished`. False when the
// timer is done. A timer whose item is gone still counts and finishes.
bool step_item_timer(ItemTimer& t, const WorldData& data, World& w,
                     std::vector<std::uint16_t>& finished);

// One tick of a delayed effect: the first item at age 3, and at 93 its
// replacement with an item timer. False when the effect is done.
bool step_delayed_effect(Game& g, DelayedEffect& e);

// Counts every entry down by one; those due (0 or 1 before) leave the list
// and their actors are appended to `due` in list order.
void count_down(std::vector<ActorCountdown>& list, std::vector<ItemNumber>& due);

}  // namespace timers
