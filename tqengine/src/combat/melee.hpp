#pragma once
// Blows struck at what lies within reach in front of an attacker, with the
// Avatar's weapon effects and the fireskull's burst.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"

namespace combat {

// Usecode event of an item that is hit.
inline constexpr std::uint32_t kGotHitEvent = 6;

// What a blow of the attacker in the direction reaches at the reach (1 to
// 7): the first living actor in the box moved 32 × reach units that way,
// else the first other item with a gotHit event; none otherwise.
std::optional<ItemNumber> find_melee_target(Game& g, ItemNumber attacker, std::uint64_t direction,
                                            std::uint32_t reach);

// True when scripts run, the item lies in the World and its class has a
// gotHit event.
bool has_hit_event(const Game& g, ItemNumber item);

// Strikes the target within reach, if any; false when nothing was struck.
bool melee(Game& g, ItemNumber attacker, std::uint64_t direction, std::uint32_t reach);

}  // namespace combat
