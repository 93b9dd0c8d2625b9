#pragma once
// Blows: how much a blow does and of what kind, how the target's defences,
// stance, armour and dexterity reduce or avoid it, and what it does to the
// target afterwards: blood, hit points, the Avatar's reaction, retaliation
// and allies, the hit reaction and a kick's stun. Items that are not actors
// are handed to their script or explode, break or are knocked away.

#include <cstdint>

#include "tqengine/src/combat/blow.hpp"
#include "tqengine/src/game/game.hpp"

namespace combat {

// The kick's animation action.
constexpr std::uint64_t kKickAction = 58;

// Strikes the target. A zero amount or type is worked out from the attacker
// (0: none). The direction points from the attacker toward the target; a
// script may give any value, of which the low three bits name the way.
void damage(Game& g, ItemNumber target, ItemNumber attacker, std::uint64_t direction,
            std::int32_t amount, std::uint16_t type);

// The damage a blow does to the target after its defences, stance, armour
// and dodging: 0 when avoided. Trains the Avatar's dexterity when it takes
// the blow.
std::int32_t resolve_hit(Game& g, ItemNumber target, ItemNumber attacker, std::int32_t amount,
                         std::uint16_t type);

}  // namespace combat
