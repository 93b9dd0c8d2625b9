#include "tqdata/src/npc.hpp"

#include <gtest/gtest.h>

#include "tests/support/objcache_writer.hpp"

namespace {

using support::NpcDataWriter;
using support::NpcSpec;

TEST(NpcRecords, ExistOnlyWhenAll49BytesArePresent) {
  NpcDataWriter w(3);
  NpcSpec spec;
  spec.strength = 11;
  w.npc(2, spec);
  const ByteView table(w.table());
  EXPECT_TRUE(map::npc_attributes(table, 2));
  EXPECT_FALSE(map::npc_attributes(table.first(3 * 49 - 1), 2));
  EXPECT_FALSE(map::npc_attributes(table, 3));
  EXPECT_FALSE(map::npc_attributes(table, static_cast<std::size_t>(-1)));
  EXPECT_FALSE(map::npc_equipment(table.first(3 * 49 - 1), 2));
  EXPECT_EQ(map::npc_attributes(table, 2)->strength, 11);
}

TEST(NpcRecords, AvatarFacingDefaultsToThreeInShortTables) {
  NpcDataWriter w(2);
  NpcSpec avatar;
  avatar.facing = 0xFE;
  w.npc(1, avatar);
  EXPECT_EQ(map::avatar_facing(w.table()), 6);
  EXPECT_EQ(map::avatar_facing(ByteView(w.table()).first(54)), 6);
  EXPECT_EQ(map::avatar_facing(ByteView(w.table()).first(53)), 3);
}

TEST(NpcStatsStorage, LoadsEveryFieldFromItsBytes) {
  NpcDataWriter w(2);
  NpcSpec spec;
  spec.strength = 1;
  spec.dexterity = 2;
  spec.intelligence = 3;
  spec.hit_points = 200;
  spec.alignments = 0x5A;
  spec.mana = 0x8001;
  spec.flags_a = 0xFF;
  spec.flags_b = 0x18;
  spec.flags_c = 0x1D;
  w.npc(1, spec);
  const auto stats = map::load_npc_stats(w.table());
  ASSERT_EQ(stats.size(), 2u);
  const NpcStats& s = stats[1];
  EXPECT_EQ(s.hit_points, 200);
  EXPECT_EQ(s.mana, -32767) << "the word read as signed";
  EXPECT_EQ(s.feign_death, 900);
  EXPECT_EQ(s.further_word, 0);
  EXPECT_EQ(s.alignment, 0x0A);
  EXPECT_EQ(s.enemy_alignment, 0x05);
  EXPECT_TRUE(s.dead && s.flag_b3 && s.refuses_anims && s.flag_a0);
  EXPECT_TRUE(s.air_walk && s.immortal && s.withstand_death);
  EXPECT_EQ(s.raw_c, 0x1D);
}

TEST(NpcStatsStorage, StoresClampedValuesAndPassThroughBits) {
  NpcDataWriter w(3);
  NpcSpec spec;
  spec.facing = 5;
  spec.equipment[3] = 0x4444;
  w.npc(2, spec);
  NpcStats s;
  s.hit_points = 300;
  s.mana = -5;
  s.feign_death = 1;
  s.alignment = 0x1F;
  s.enemy_alignment = 0x3;
  s.raw_a = 0xFF;
  s.raw_b = 0x00;
  s.raw_c = 0xFF;
  s.dead = true;
  s.immortal = false;
  s.air_walk = false;
  s.withstand_death = false;
  std::vector<NpcStats> stats(3);
  stats[0].strength = 99;  // slot 0 is never stored
  stats[2] = s;
  Bytes& table = w.table();
  ASSERT_TRUE(map::store_npc_stats(table, stats));
  const std::size_t r = 2 * 49;
  EXPECT_EQ(table[r + 3], 255);
  EXPECT_EQ(table[r + 45], 0);
  EXPECT_EQ(table[r + 46], 0);
  EXPECT_EQ(table[r + 11], 0x3F);
  EXPECT_EQ(table[r + 27], 0xF6);
  EXPECT_EQ(table[r + 47], 0x10);
  EXPECT_EQ(table[r + 48], 0xF2) << "pass-through bits 1, 5-7 and feign death";
  EXPECT_EQ(table[r + 4], 5) << "facing untouched";
  EXPECT_EQ(table[r + 29 + 6], 0x44) << "equipment untouched";
  EXPECT_EQ(table[0], 0);
}

TEST(NpcStatsStorage, RoundTripsThroughTheRecord) {
  NpcDataWriter w(2);
  NpcSpec spec;
  spec.strength = 7;
  spec.hit_points = 77;
  spec.mana = 300;
  spec.alignments = 0x94;
  spec.flags_a = 0x5A;
  spec.flags_b = 0xB3;
  spec.flags_c = 0x6E;
  w.npc(1, spec);
  const Bytes before = w.table();
  auto stats = map::load_npc_stats(w.table());
  ASSERT_TRUE(map::store_npc_stats(w.table(), stats));
  EXPECT_EQ(w.table(), before);
}

TEST(NpcStatsStorage, FailsWithoutWritingWhenTheTableLacksARecord) {
  NpcDataWriter w(3);
  Bytes table(w.table().begin(), w.table().end() - 1);
  const Bytes before = table;
  std::vector<NpcStats> stats(3);
  stats[1].strength = 50;
  auto result = map::store_npc_stats(table, stats);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "npc table too short for the stats stored");
  EXPECT_EQ(table, before) << "record 1 fits but is not written either";
}

TEST(NpcWriters, ReportRecordsOutsideTheTable) {
  NpcDataWriter w(2);
  Bytes& table = w.table();
  EXPECT_FALSE(map::set_npc_attributes(table, 2, {}));
  EXPECT_FALSE(map::set_npc_equipment(MutableByteView(table).first(97), 1, {}));
  EXPECT_FALSE(map::set_npc_last_anim(MutableByteView(table).first(49 + 6), 1, 9));
  ASSERT_TRUE(map::set_npc_last_anim(MutableByteView(table).first(49 + 7), 1, 0x0102));
  EXPECT_EQ(table[49 + 5], 2);
  EXPECT_EQ(table[49 + 6], 1);
  ASSERT_TRUE(map::set_npc_equipment(table, 1, {1, 2, 3, 4, 5, 6, 0x0708}));
  EXPECT_EQ(map::npc_equipment(table, 1), (NpcEquipment{1, 2, 3, 4, 5, 6, 0x0708}));
  EXPECT_EQ(table[49 + 42], 0x07);
  EXPECT_EQ(table[49 + 43], 0) << "byte 43 is not equipment";
}

}  // namespace
