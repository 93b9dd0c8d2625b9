/*
 * Checks reading and writing the table of 49-byte NPC records. Record n starts at byte 49 * n, and
 * each reader or writer must see that the bytes it needs are present before it touches them. The
 * tests build a table with NpcDataWriter, cut views of it at chosen lengths and compare the fields
 * or the raw bytes.
 */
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
  // Record 2 takes bytes 98 to 146, so a view of 146 bytes lacks just its last byte.
  EXPECT_FALSE(map::npc_attributes(table.first(3 * 49 - 1), 2));
  EXPECT_FALSE(map::npc_attributes(table, 3));
  // For this index (n + 1) * 49 wraps to 0, so a check by plain multiplication would let it pass.
  EXPECT_FALSE(map::npc_attributes(table, static_cast<std::size_t>(-1)));
  EXPECT_FALSE(map::npc_equipment(table.first(3 * 49 - 1), 2));
  EXPECT_EQ(map::npc_attributes(table, 2)->strength, 11);
}

TEST(NpcRecords, AvatarFacingDefaultsToThreeInShortTables) {
  NpcDataWriter w(2);
  NpcSpec avatar;
  // Only the low three bits count: 0xFE gives 6. The byte sits at 49 + 4 = 53, so 54 bytes are
  // enough to read it and 53 are not.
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
  // Two values share this byte: the low half, 0x0A, is the alignment and the high half, 0x05, the
  // enemy alignment.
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

TEST(NpcWriters, ReportRecordsOutsideTheTable) {
  NpcDataWriter w(2);
  Bytes& table = w.table();
  EXPECT_FALSE(map::set_npc_attributes(table, 2, {}));
  EXPECT_FALSE(map::set_npc_equipment(MutableByteView(table).first(97), 1, {}));
  // This writer needs just bytes 5 and 6 of the record, low byte first, so a table that ends right
  // after them is long enough.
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
