#pragma once
// The damage type: the set of bits every blow carries, saying which
// defences, armour and dodges apply to it and what it does besides.

#include <cstdint>

namespace combat::blow {

constexpr std::uint16_t kWeaponClasses = 0x0007;  // dodgeable, draws blood, trains dexterity
constexpr std::uint16_t kHalvesArmour = 0x0008;   // a creature killed by it stays dead
constexpr std::uint16_t kKeptA = 0x0010;
constexpr std::uint16_t kMagic = 0x0020;          // the only blows some creatures feel
constexpr std::uint16_t kDeadly = 0x0040;         // one blow in ten does 255
constexpr std::uint16_t kDirect = 0x0080;         // neither armour nor dodging applies
constexpr std::uint16_t kNoRetaliation = 0x0100;  // knocks the Avatar down

}  // namespace combat::blow
