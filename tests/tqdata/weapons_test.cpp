/*
 * Checks the search for a weapon table inside the bytes of an executable. Four marker words, 241,
 * 243, 244 and 245, open a list of hold shapes, and ten-byte weapon records begin 64 bytes after
 * the start of the marker. Reading goes on until a record fails its checks or the file ends;
 * without one valid record there is no table.
 */
#include "tqdata/src/weapons.hpp"

#include <gtest/gtest.h>

#include "tests/support/anim_writer.hpp"

namespace {

using support::weapon_exe;
using support::WeaponSpec;

const WeaponSpec kSword{0x0123, 1, 4, 2, 5, 6, 7, 8, 0};
// Shape 0x07FF = 2047 is the largest one accepted. Hold index 4 needs a fifth shape in the list,
// one more than the marker's four.
const WeaponSpec kShield{0x07FF, 4, 0, 0, 0, 3, 2, 1, 0};

TEST(WeaponTable, FindsTheMarkerAtAnOddOffsetAndReadsEveryField) {
  const Bytes exe = weapon_exe(301, {250}, {kSword, kShield});
  const auto table = gamedata::parse_weapon_table(exe);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->hold_shapes, (std::vector<std::uint32_t>{241, 243, 244, 245, 250}));
  ASSERT_EQ(table->weapons.size(), 2u);
  EXPECT_EQ(table->weapons[0], (WeaponInfo{1, 0x0123, 4, 2, 5, 6, 7, 8}));
  EXPECT_EQ(table->weapons[1].shape, 0x07FFu);
}

TEST(WeaponTable, MarkerFollowedByZeroGivesTheFourMarkerShapes) {
  const auto table = gamedata::parse_weapon_table(weapon_exe(0, {}, {kSword}));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->hold_shapes, (std::vector<std::uint32_t>{241, 243, 244, 245}));
}

TEST(WeaponTable, RecordChecksEndTheTable) {
  struct Case {
    const char* name;
    WeaponSpec bad;
  };
  const Case cases[] = {
      {"shape 2048", {0x0800, 0, 1, 1, 0, 0, 0, 0, 0}},
      {"shape 0", {0, 0, 1, 1, 0, 0, 0, 0, 0}},
      {"hold index equal to the list length", {5, 4, 1, 1, 0, 0, 0, 0, 0}},
      {"last byte not zero", {5, 0, 1, 1, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(gamedata::parse_weapon_table(weapon_exe(8, {}, {c.bad, kSword})))
        << c.name << " first";
    // The bad record ends the table, so the valid one behind it is not read and the count is 1,
    // not 2.
    const auto table = gamedata::parse_weapon_table(weapon_exe(8, {}, {kSword, c.bad, kSword}));
    ASSERT_TRUE(table) << c.name;
    EXPECT_EQ(table->weapons.size(), 1u) << c.name << " after a valid record";
  }
}

TEST(WeaponTable, LongHoldListLeavesItsEndWordUnskippedAndGivesNoTable) {
  // The list area holds 32 words, 64 bytes. Here the zero end word lands where the first record is
  // read and looks like shape 0; with 27 extra shapes it is the 32nd word and still fits.
  std::vector<std::uint16_t> holds(28, 300);  // 32 words with the marker's four
  EXPECT_FALSE(gamedata::parse_weapon_table(weapon_exe(0, holds, {kSword})));
  holds.pop_back();
  EXPECT_TRUE(gamedata::parse_weapon_table(weapon_exe(0, holds, {kSword})));
}

TEST(WeaponTable, RecordCutByTheEndOfTheFileIsNotRead) {
  Bytes exe = weapon_exe(0, {}, {kSword, kShield}, 0);
  exe.pop_back();
  const auto table = gamedata::parse_weapon_table(exe);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->weapons.size(), 1u);
  // Nine bytes after the list area are one short of a record.
  exe.resize(64 + 9);
  EXPECT_FALSE(gamedata::parse_weapon_table(exe)) << "no whole first record";
}

TEST(WeaponTable, FilesWithoutTheMarkerHaveNoTable) {
  EXPECT_FALSE(gamedata::parse_weapon_table(Bytes{}));
  EXPECT_FALSE(gamedata::parse_weapon_table(Bytes{0xF1, 0, 0xF3, 0, 0xF4, 0, 0xF5}));
  Bytes exe = weapon_exe(10, {}, {kSword});
  // This changes the low byte of the fourth marker word, 0xF5.
  exe[10 + 6] = 0xF6;
  EXPECT_FALSE(gamedata::parse_weapon_table(exe));
  // A marker at the very end of the file: its list runs off the end.
  EXPECT_FALSE(gamedata::parse_weapon_table(Bytes{1, 0xF1, 0, 0xF3, 0, 0xF4, 0, 0xF5, 0}));
}

TEST(WeaponTable, LookupReturnsTheFirstRecordOfAShape) {
  WeaponSpec second = kSword;
  second.damage_base = 99;
  const auto table = gamedata::parse_weapon_table(weapon_exe(3, {250}, {kShield, kSword, second}));
  ASSERT_TRUE(table);
  EXPECT_EQ(gamedata::weapon_for_shape(*table, 0x0123)->damage_base, 2);
  EXPECT_FALSE(gamedata::weapon_for_shape(*table, 1));
}

}  // namespace
