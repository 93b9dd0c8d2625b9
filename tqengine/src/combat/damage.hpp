#pragma once
// Blows: how much a blow does and of what kind, how the target's defences,
// stance, armour and dexterity reduce or avoid it, and what it does to the
// target afterwards: blood, hit points, the Avatar's reaction, retaliation
// and allies, the hit reaction and a kick's stun. Items that are not actors
// are handed to their script or explode, break or are knocked away.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// Damage type bits carried by every blow.
namespace blow {
constexpr std::uint16_t kWeaponClasses = 0x0007;  // dodgeable, draws blood, trains dexterity
constexpr std::uint16_t kHalvesArmour = 0x0008;   // a creature killed by it stays dead
constexpr std::uint16_t kKeptA = 0x0010;
constexpr std::uint16_t kMagic = 0x0020;
constexpr std::uint16_t kDeadly = 0x0040;         // one blow in ten does 255
constexpr std::uint16_t kDirect = 0x0080;         // neither armour nor dodging applies
constexpr std::uint16_t kNoRetaliation = 0x0100;  // knocks the Avatar down
}  // namespace blow

// Strikes the target. A zero amount or type is worked out from the attacker
// (0: none). The direction points from the attacker toward the target; only
// its low three bits are used.
void damage(Game& g, ItemNumber target, ItemNumber attacker, std::uint64_t direction,
            std::int32_t amount, std::uint16_t type);

// The damage a blow does to the target after its defences, stance, armour
// and dodging: 0 when avoided. Trains the Avatar's dexterity when it takes
// the blow.
std::int32_t resolve_hit(Game& g, ItemNumber target, ItemNumber attacker, std::int32_t amount,
                         std::uint16_t type);

}  // namespace combat
