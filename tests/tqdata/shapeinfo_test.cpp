/*
 * Checks two readings of 8-byte type records: one splits each record into the fields of ShapeInfo,
 * the other keeps it whole as a 64-bit word.
 */
#include "tqdata/src/shapeinfo.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ShapeInfo, UnpacksEveryFieldOfARecord) {
  // Byte 1, 0x6A, is split between two fields: its high nibble is family 6 and its low nibble
  // gives the 0xA00 in flags.
  const Bytes record = {0x03, 0x6A, 0x21, 0x43, 0x52, 0x57, 0x0A, 0x14};
  const auto infos = gamedata::unpack_typeflags(record);
  ASSERT_EQ(infos.size(), 1u);
  const ShapeInfo& s = infos[0];
  EXPECT_EQ(s.flags, 0x3A03);
  EXPECT_EQ(s.family, 6);
  EXPECT_EQ(s.x_size, 2);
  EXPECT_EQ(s.y_size, 3);
  EXPECT_EQ(s.z_size, 4);
  EXPECT_EQ(s.weight, 10);
  EXPECT_EQ(s.volume, 20);
  EXPECT_EQ(s.body_slot, 1);
  EXPECT_EQ(s.anim_kind, 2);
  EXPECT_EQ(s.anim_param, 5);
  EXPECT_EQ(s.anim_period, 7);
}

TEST(ShapeInfo, IgnoresAShortLastPiece) {
  // 17 bytes make two records of 8 with one byte left over, which yields no entry.
  EXPECT_EQ(gamedata::unpack_typeflags(Bytes(17, 0)).size(), 2u);
  EXPECT_TRUE(gamedata::unpack_typeflags(Bytes{}).empty());
  EXPECT_EQ(gamedata::type_words(Bytes(17, 0)).size(), 2u);
}

TEST(ShapeInfo, Byte5HighBitsReachOnlyTheTypeWord) {
  // 0xA0 sets bits 5 and 7 of byte 5, which are word bits 40 + 5 = 45 and 40 + 7 = 47.
  const Bytes record = {0, 0, 0, 0, 0, 0xA0, 0, 0};
  EXPECT_EQ(gamedata::unpack_typeflags(record)[0], ShapeInfo{});
  const std::uint64_t word = gamedata::type_words(record)[0];
  EXPECT_EQ(word, (std::uint64_t{1} << 45) | (std::uint64_t{1} << 47));
}

TEST(ShapeInfo, TypeWordIsTheRecordLittleEndian) {
  const Bytes record = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(gamedata::type_words(record)[0], 0xEFCDAB8967452301ull);
  EXPECT_EQ(gamedata::unpack_typeflags(record)[0].family, 2) << "word bits 12-15";
}

TEST(ShapeInfo, ShapesPastTheEndReadAsZeros) {
  const std::vector<ShapeInfo> infos(3, ShapeInfo{.flags = 1});
  EXPECT_EQ(gamedata::shape_info_or_zero(infos, 2).flags, 1);
  EXPECT_EQ(gamedata::shape_info_or_zero(infos, 3), ShapeInfo{});
}

}  // namespace
