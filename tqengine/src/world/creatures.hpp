#pragma once
// The fixed table of creature types, keyed by shape: how strong a kind of
// creature is, whom it sides with and what it leaves when it dies.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace combat {

// One thing a dead creature leaves in its inventory.
struct DropEntry {
  enum Kind : std::uint8_t { kItem = 0, kRandomWeapon = 1, kSpellSet = 2 };
  std::uint8_t kind = kItem;
  std::uint8_t map = 0;      // an item counts only on this map; 0: every map
  std::uint16_t chance = 0;  // in 1000
  std::uint32_t shape = 0;
  std::uint16_t quantity_low = 0;
  std::uint16_t quantity_high = 0;
  std::vector<std::uint32_t> frames;  // one of which each new item gets

  bool operator==(const DropEntry&) const = default;
};

// Defence flags that are not resisted damage types.
namespace defence {
constexpr std::uint16_t kUndead = 0x10;
constexpr std::uint16_t kOnlyMagic = 0x20;  // only blows of type 0x20 hurt
constexpr std::uint16_t kLarge = 0x80;
}  // namespace defence

struct CreatureType {
  std::optional<std::uint32_t> pieces;  // the shape it bursts into when it dies
  std::string_view name;
  std::vector<DropEntry> drops;
  std::uint32_t shape = 0;
  std::uint16_t hit_points_low = 0;
  std::uint16_t hit_points_high = 0;
  std::uint8_t dexterity_low = 0;
  std::uint8_t dexterity_high = 0;
  std::uint8_t damage_low = 0;
  std::uint8_t damage_high = 0;
  std::uint16_t attack_type = 0;
  std::uint16_t defence_flags = 0;
  std::uint8_t revives = 0;
  std::uint8_t armour = 0;
  std::uint8_t alignments = 0;  // low nibble: alignment, high: enemy alignment
};

// Every row, in the table's order.
std::span<const CreatureType> creature_table();
// The row of the shape; null for a shape without one.
const CreatureType* creature_type(std::uint32_t shape);

}  // namespace combat
