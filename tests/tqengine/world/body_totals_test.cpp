/*
 * Checks the sums taken over a person's items: armour, weight and the flags that worn items set.
 * Armour comes from a fixed table by shape and frame for body armour, and from the loaded weapon
 * table for the weapon slot. The totals take a list of item numbers and a start value to add to,
 * and numbers that name no item add nothing.
 */
#include "tqengine/src/world/body_totals.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kShield = 600;           // body slot 6, in the weapon table
constexpr std::uint32_t kBodyTotalsSword = 601;  // body slot 6, not in the weapon table

// Builds a record whose one possible flag is the worn flag, so the totals see no other state.
StoredItem worn(std::uint32_t shape, std::uint32_t frame, bool is_worn = true) {
  StoredItem s;
  s.shape = shape;
  s.frame = frame;
  s.flags = is_worn ? itemflag::kWorn : 0;
  return s;
}

// Every armour shape declared with a body slot from 1 to 5, and two weapons.
support::WorldBuilder& armoury(support::WorldBuilder& b, bool weapon_table) {
  for (const std::uint32_t shape : {64, 523, 530, 531, 532, 539, 823, 841, 842, 843, 844, 845})
    b.shape(shape, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 2, .body_slot = 2},
            std::vector<std::uint32_t>(10, 8));
  b.shape(700, {.x_size = 1, .y_size = 1, .z_size = 1, .body_slot = 3});  // not in the table
  b.shape(701, {.x_size = 1, .y_size = 1, .z_size = 1, .body_slot = 7});
  b.shape(kShield, {.x_size = 1, .y_size = 1, .z_size = 1, .body_slot = 6});
  b.shape(kBodyTotalsSword, {.x_size = 1, .y_size = 1, .z_size = 1, .body_slot = 6});
  // The weapon table is optional, so that the weapon slot can also be checked with no table
  // loaded.
  if (weapon_table) {
    WeaponTable table;
    table.weapons.push_back({.shape = kShield, .armour = 7});
    b.weapons(table);
  }
  return b;
}

TEST(ArmourOf, ReadsTheBodyArmourTableByHalfFrame) {
  support::WorldBuilder b;
  armoury(b, false);
  struct Row {
    std::uint32_t shape, frame, armour;
  };
  // Armour can change with the frame: shape 531 gives 4 at frame 0, 2 at frame 3 and 3 at frame 9,
  // and a frame as high as 255 still gets an answer. Shapes 700 and 701 have a body slot but give
  // 0.
  const std::vector<Row> rows = {
      {531, 9, 3}, {531, 3, 2}, {531, 0, 4}, {531, 255, 3}, {523, 5, 2}, {530, 4, 1},
      {530, 7, 3}, {532, 1, 2}, {539, 2, 3}, {64, 9, 6},    {823, 0, 1}, {841, 3, 8},
      {842, 0, 5}, {843, 8, 5}, {844, 0, 4}, {845, 1, 4},   {700, 0, 0}, {701, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(contents::armour_of(b.data(), worn(r.shape, r.frame)), r.armour)
        << r.shape << " frame " << r.frame;
  }
}

TEST(ArmourOf, TakesTheWeaponSlotsArmourFromTheWeaponTableOnly) {
  support::WorldBuilder with;
  armoury(with, true);
  EXPECT_EQ(contents::armour_of(with.data(), worn(kShield, 0)), 7u);
  // The sword has the same body slot as the shield but no row in the weapon table, so it gives 0.
  EXPECT_EQ(contents::armour_of(with.data(), worn(kBodyTotalsSword, 0)), 0u);
  support::WorldBuilder without;
  armoury(without, false);
  EXPECT_EQ(contents::armour_of(without.data(), worn(kShield, 0)), 0u);
}

TEST(ArmourTotal, AddsTheWornItemsThatResolveToTheStartValue) {
  support::WorldBuilder b;
  armoury(b, true);
  const ItemNumber person = b.npc(2, 700, 100, 100);
  const Numbers list = {
      b.put(person, worn(531, 9)),         // 3
      b.put(person, worn(523, 0, false)),  // not worn
      b.put(person, worn(kShield, 0)),     // 7
      999,
  };
  // The start value 10 plus 3 for the worn 531 and 7 for the shield makes 20. The unworn 523 and
  // the missing item 999 add nothing.
  EXPECT_EQ(contents::armour_total(b.data(), b.world(), list, 10), 20u);
}

TEST(WeightTotal, AddsEveryListedItemWithItsContents) {
  support::WorldBuilder b;
  b.shape(1, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 90});
  b.shape(2, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 3});
  const ItemNumber bag = b.add(1, 10, 10);
  b.put(bag, 2);
  const ItemNumber rock = b.add(2, 20, 20);
  // A weight counts ten times its shape's value. The bag gives 10 plus 30 for the item inside it,
  // which is not listed itself, and the rock gives 30; with the start value 5 the total is 75.
  EXPECT_EQ(contents::weight_total(b.data(), b.world(), Numbers{bag, rock, 999}, 5), 5u + 40 + 30);
  // The sum wraps at 32 bits: 0xFFFFFFFF plus 30 is 29.
  EXPECT_EQ(contents::weight_total(b.data(), b.world(), Numbers{rock}, 0xFFFFFFFFu), 29u);
}

TEST(WornFlags, SetsBit3ForAWornShape842) {
  support::WorldBuilder b;
  armoury(b, false);
  const ItemNumber person = b.npc(2, 700, 100, 100);
  const ItemNumber loose = b.put(person, worn(842, 0, false));
  const ItemNumber helm = b.put(person, worn(842, 0));
  const ItemNumber other = b.put(person, worn(843, 0));
  // Neither an 842 that is not worn nor a worn 843 sets the bit, so the start value comes back
  // unchanged.
  EXPECT_EQ(contents::worn_flags(b.world(), Numbers{loose, other}, 0x11), 0x11u);
  // The loose 842 comes first in the list and must not end the search. Bit 3 is 0x08, so 0x11
  // becomes 0x19 with its other bits kept.
  EXPECT_EQ(contents::worn_flags(b.world(), Numbers{loose, helm}, 0x11), 0x19u);
  // A bit that is already set stays set, so the flag is not toggled or added as a number.
  EXPECT_EQ(contents::worn_flags(b.world(), Numbers{helm}, 0x08), 0x08u);
}

}  // namespace
