/*
 * Works out how worn items and weapons are shown and which records describe them. Worn state comes
 * from the item's flags, the body slot from its shape's information. Weapon lookups go through
 * weapon_record, which picks either the game's table or the built-in one; weapon_hold then turns
 * the record's hold index into a shape.
 */
#include "tqengine/src/world/equipment.hpp"

#include <array>
#include <span>

namespace contents {

namespace {

struct Offset {
  std::int32_t x;
  std::int32_t y;
};
// By body slot 1 to 6.
constexpr std::array<Offset, 6> kPaperdoll{
    {{24, 60}, {36, 50}, {40, 26}, {40, 63}, {40, 92}, {16, 18}}};

constexpr std::array<std::uint32_t, 4> kDefaultHoldShapes{241, 243, 244, 245};

// The few weapons the engine knows when the game's table is missing.
struct BuiltinWeapon {
  std::array<std::uint32_t, 7> shapes;
  std::size_t shape_count;
  std::uint32_t hold;
  std::uint8_t range;
  std::uint8_t base;
  std::uint8_t type;
};
constexpr std::array<BuiltinWeapon, 4> kBuiltinWeapons{{
    {{417, 540, 815, 816}, 4, 0, 9, 4, 4},
    {{418, 820}, 2, 3, 7, 3, 2},
    {{419, 822}, 2, 2, 14, 6, 6},
    {{420, 541, 542, 817, 818, 819, 821}, 7, 1, 12, 5, 2},
}};

std::optional<WeaponInfo> builtin_weapon(std::uint32_t shape) {
  for (const BuiltinWeapon& b : kBuiltinWeapons) {
    // Only the first shape_count entries are real. The rest of the array is zero filled, and
    // searching it would make shape 0 match a weapon.
    for (std::uint32_t s : std::span(b.shapes.data(), b.shape_count)) {
      if (s == shape) return WeaponInfo{b.hold, shape, b.range, b.base, 0, 0, 0, b.type};
    }
  }
  return std::nullopt;
}

bool wearable_slot(std::uint8_t slot) { return slot >= 1 && slot <= 6; }

}  // namespace

std::optional<PaperdollFrame> paperdoll_frame(const WorldData& data, const StoredItem& item) {
  const std::uint8_t slot = data.info(item.shape).body_slot;
  if (!wearable_slot(slot) || !(item.flags & itemflag::kWorn)) return std::nullopt;
  const std::uint32_t odd = item.frame | 1u;
  // Prefers the odd frame of a pair: frame 4 becomes 5 and 5 stays 5. With only five frames, 5
  // does not exist and the item's own frame 4 is used.
  const std::uint32_t frame = odd < data.frame_count(item.shape) ? odd : item.frame;
  const Offset at = kPaperdoll[slot - 1];
  return PaperdollFrame{at.x, at.y, frame};
}

std::optional<ItemNumber> equipped_in_slot(const WorldData& data, const World& w, ItemNumber holder,
                                           std::uint8_t slot) {
  const auto& list = w.contents().of(holder);
  // Charges for the whole list up front, even when the match comes early.
  w.walked += world::kContentsWork * list.size();
  for (std::uint32_t index : list) {
    const StoredItem& s = w.item(index).stored;
    const std::uint8_t own = data.info(s.shape).body_slot;
    // The range test makes a request for slot 0 or 7 find nothing, even among worn items whose
    // shape carries that same number.
    if ((s.flags & itemflag::kWorn) && wearable_slot(own) && own == slot) return w.numbers()[index];
  }
  return std::nullopt;
}

std::optional<WeaponInfo> weapon_record(const WorldData& data, std::uint32_t shape) {
  // The built-in weapons stand in only for an empty table; a shape that a loaded table lacks does
  // not fall back to them.
  if (!data.weapons().empty()) return gamedata::weapon_for_shape(data.weapons(), shape);
  return builtin_weapon(shape);
}

std::optional<WeaponHold> weapon_hold(const WorldData& data, std::uint32_t shape) {
  const auto weapon = weapon_record(data, shape);
  if (!weapon) return std::nullopt;
  const std::uint32_t index = weapon->hold;
  const auto& holds = data.weapons().hold_shapes;
  if (index < holds.size()) return WeaponHold{holds[index], index};
  if (index < kDefaultHoldShapes.size()) return WeaponHold{kDefaultHoldShapes[index], index};
  return std::nullopt;
}

}  // namespace contents
