#pragma once
// Worn items and weapons: the paper-doll placement of a worn item, the item
// worn in a body slot, and the weapon lookups with their built-in fallbacks.

#include <cstdint>
#include <optional>

#include "tqdata/src/weapons.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

// Where and which frame the player's interface draws a worn item on the
// paper doll.
struct PaperdollFrame {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t frame = 0;

  bool operator==(const PaperdollFrame&) const = default;
};

// The shape that shows a weapon held, and its position in the hold list.
struct WeaponHold {
  std::uint32_t shape = 0;
  std::uint32_t index = 0;

  bool operator==(const WeaponHold&) const = default;
};

namespace contents {

constexpr std::uint8_t kWeaponSlot = 6;

std::optional<PaperdollFrame> paperdoll_frame(const WorldData& data, const StoredItem& item);
// The first worn item of the slot among the holder's direct contents.
std::optional<ItemNumber> equipped_in_slot(const WorldData& data, const World& w, ItemNumber holder,
                                           std::uint8_t slot);
std::optional<WeaponHold> weapon_hold(const WorldData& data, std::uint32_t shape);
std::optional<WeaponInfo> weapon_record(const WorldData& data, std::uint32_t shape);

}  // namespace contents
