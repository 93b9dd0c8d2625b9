/*
 * Searches an executable's bytes for a marker and unpacks the tables there in one forward pass.
 * The position j runs over the hold shapes, the zero words and the records, each stage starting
 * where the last stopped. The shapes must come first, because record_ok checks each hold index
 * against their number.
 */
#include "tqdata/src/weapons.hpp"

#include <algorithm>
#include <array>

namespace gamedata {

namespace {

constexpr std::array<std::uint8_t, 8> kMarker = {0xF1, 0x00, 0xF3, 0x00, 0xF4, 0x00, 0xF5, 0x00};
constexpr std::size_t kRecordsFrom = 64;  // records start no earlier than i + 64

bool record_ok(const std::uint8_t* r, std::size_t hold_count) {
  const std::uint16_t shape = bytes::load_u16(r);
  // r[1] is the shape's high byte, so at most 7 there caps the shape at 0x7FF, or 2047.
  return r[1] <= 7 && shape != 0 && r[2] < hold_count && r[9] == 0;
}

WeaponInfo unpack_weapon(const std::uint8_t* r) {
  WeaponInfo w;
  w.shape = bytes::load_u16(r);
  w.hold = r[2];
  w.damage_range = r[3];
  w.damage_base = r[4];
  w.attack_bonus = r[5];
  w.defence_bonus = r[6];
  w.armour = r[7];
  w.type = r[8];
  return w;
}

}  // namespace

std::optional<WeaponTable> parse_weapon_table(ByteView exe) {
  if (exe.size() < kMarker.size()) return std::nullopt;
  const auto found = std::search(exe.begin(), exe.end(), kMarker.begin(), kMarker.end());
  if (found == exe.end()) return std::nullopt;
  const std::size_t i = static_cast<std::size_t>(found - exe.begin());

  WeaponTable table;
  // Starts on the marker itself, whose four words are the first hold shapes, so the list has at
  // least four.
  std::size_t j = i;
  for (auto w = bytes::u16_at(exe, j); w && *w != 0; w = bytes::u16_at(exe, j)) {
    table.hold_shapes.push_back(*w);
    j += 2;
  }
  for (auto w = bytes::u16_at(exe, j); w && *w == 0 && j < i + kRecordsFrom;
       w = bytes::u16_at(exe, j))
    j += 2;

  if (j + kWeaponRecordSize > exe.size()) return std::nullopt;
  for (; j + kWeaponRecordSize <= exe.size(); j += kWeaponRecordSize) {
    const std::uint8_t* r = exe.data() + j;
    // No count is stored; the first record that fails ends the table.
    if (!record_ok(r, table.hold_shapes.size())) break;
    table.weapons.push_back(unpack_weapon(r));
  }
  if (table.weapons.empty()) return std::nullopt;
  return table;
}

std::optional<WeaponInfo> weapon_for_shape(const WeaponTable& table, std::uint32_t shape) {
  for (const WeaponInfo& w : table.weapons) {
    if (w.shape == shape) return w;
  }
  return std::nullopt;
}

}  // namespace gamedata
