/*
 * Works out armour, weight and a worn-item flag over lists of item numbers. The list functions
 * start from a value the caller passes in and return it updated, so one result can be carried
 * through several lists. For armour, each worn item goes through armour_of, which picks the weapon
 * table or the built-in body table by the slot of the item's shape.
 */
#include "tqengine/src/world/body_totals.hpp"

#include <algorithm>
#include <array>

#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/measures.hpp"

namespace contents {

namespace {

struct BodyArmour {
  std::uint32_t shape;
  std::uint8_t count;  // values held; the last serves every higher frame
  // Places past `count` are zero filler, which the clamp in armour_of keeps from being read.
  std::array<std::uint8_t, 5> by_half_frame;
};

// Armour of the shapes worn in body slots 1 to 5, by frame / 2.
const std::array<BodyArmour, 12> kBodyArmour{{
    {64, 1, {6}},
    {523, 3, {4, 3, 2}},
    {530, 4, {2, 2, 1, 3}},
    {531, 5, {4, 2, 2, 3, 3}},
    {532, 2, {2, 3}},
    {539, 2, {4, 3}},
    {823, 1, {1}},
    {841, 1, {8}},
    {842, 1, {5}},
    {843, 1, {5}},
    {844, 1, {4}},
    {845, 1, {4}},
}};

constexpr std::uint32_t kWornFlagShape = 842;
constexpr std::uint32_t kWornFlagBit = 8;

}  // namespace

std::uint32_t armour_of(const WorldData& data, const StoredItem& item) {
  const std::uint8_t slot = data.info(item.shape).body_slot;
  if (slot == kWeaponSlot) {
    if (data.weapons().empty()) return 0;
    const auto weapon = gamedata::weapon_for_shape(data.weapons(), item.shape);
    return weapon ? weapon->armour : 0;
  }
  // Slots outside 1 to 5 give no armour, even for a shape that has a row in the table.
  if (slot < 1 || slot > 5) return 0;
  const auto row = std::find_if(kBodyArmour.begin(), kBodyArmour.end(),
                                [&](const BodyArmour& a) { return a.shape == item.shape; });
  if (row == kBodyArmour.end()) return 0;
  const std::uint32_t last = row->count - 1u;
  // Shape 523 holds three values: frame 3 reads place 1 and gives 3, while frame 9 would read
  // place 4, is held to place 2 and gives 2.
  return row->by_half_frame[std::min(item.frame / 2, last)];
}

std::uint32_t armour_total(const WorldData& data, const World& w, std::span<const ItemNumber> list,
                           std::uint32_t start) {
  std::uint32_t total = start;
  for (const ItemNumber n : list) {
    const Item* it = world::find(w, n);
    if (it && (it->stored.flags & itemflag::kWorn)) total += armour_of(data, it->stored);
  }
  return total;
}

std::uint32_t weight_total(const WorldData& data, const World& w, std::span<const ItemNumber> list,
                           std::uint32_t start) {
  // A list may hold a whole pile: each item is looked at as a container's
  // contents are.
  w.walked += world::kContentsWork * list.size();
  std::uint32_t total = start;
  for (const ItemNumber n : list) total += weight(data, w, n);
  return total;
}

std::uint32_t worn_flags(const World& w, std::span<const ItemNumber> list, std::uint32_t mask) {
  // The first match settles it, as further ones would set the same bit; the mask's other bits pass
  // through unchanged.
  for (const ItemNumber n : list) {
    const Item* it = world::find(w, n);
    if (it && it->stored.shape == kWornFlagShape && (it->stored.flags & itemflag::kWorn))
      return mask | kWornFlagBit;
  }
  return mask;
}

}  // namespace contents
