#pragma once
// The weapon table inside the game's executable. Its place is not fixed; it
// is found by its first four words, F1 00 F3 00 F4 00 F5 00, at any offset i:
//
//   i        u16 hold shapes (the marker's four words first), ended by 0
//   ...      zero words, skipped up to i + 64
//   then     10-byte weapon records until the first that fails its checks:
//            u16 shape (1..2047), u8 hold index, u8 damage range,
//            u8 damage base, u8 attack bonus, u8 defence bonus, u8 armour,
//            u8 type, u8 always 0

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"

struct WeaponInfo {
  std::uint32_t hold = 0;  // index into WeaponTable::hold_shapes
  std::uint32_t shape = 0;
  std::uint8_t damage_range = 0;
  std::uint8_t damage_base = 0;
  std::uint8_t attack_bonus = 0;
  std::uint8_t defence_bonus = 0;
  std::uint8_t armour = 0;
  std::uint8_t type = 0;

  bool operator==(const WeaponInfo&) const = default;
};

struct WeaponTable {
  std::vector<std::uint32_t> hold_shapes;
  std::vector<WeaponInfo> weapons;  // in file order

  bool empty() const { return weapons.empty(); }
  bool operator==(const WeaponTable&) const = default;
};

namespace gamedata {

constexpr std::size_t kWeaponRecordSize = 10;

// Nothing when the executable holds no table or no valid first record.
std::optional<WeaponTable> parse_weapon_table(ByteView exe);
// The first record for the shape, in record order.
std::optional<WeaponInfo> weapon_for_shape(const WeaponTable& table, std::uint32_t shape);

}  // namespace gamedata
