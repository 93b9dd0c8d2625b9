/*
 * Checks how npcs::store_stats writes a vector of NpcStats into a table of 49-byte NPC records.
 * The tests build the table with NpcDataWriter, store into it in place, and then look at single
 * bytes, at a copy taken beforehand, or at fields read back. Stats and records are matched by
 * position.
 */
#include "tqengine/src/persist/cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/objcache_writer.hpp"
#include "tqdata/src/npc.hpp"

namespace {

using support::NpcDataWriter;
using support::NpcSpec;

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
  npcs::store_stats(stats, table);
  const std::size_t r = 2 * 49;
  EXPECT_EQ(table[r + 3], 255);
  EXPECT_EQ(table[r + 45], 0);
  EXPECT_EQ(table[r + 46], 0);
  EXPECT_EQ(table[r + 11], 0x3F);
  EXPECT_EQ(table[r + 27], 0xF6);
  EXPECT_EQ(table[r + 47], 0x10);
  // raw_c is 0xFF, yet only its bits 1 and 5 to 7 get through, which makes 0xE2; feign_death adds
  // 0x10, giving 0xF2.
  EXPECT_EQ(table[r + 48], 0xF2) << "pass-through bits 1, 5-7 and feign death";
  EXPECT_EQ(table[r + 4], 5) << "facing untouched";
  // Equipment word 3 starts at 29 + 2 * 3 = 35.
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
  // The copy has to come first, because store_stats changes the writer's own table.
  const Bytes before = w.table();
  const auto stats = map::load_npc_stats(w.table());
  npcs::store_stats(stats, w.table());
  EXPECT_EQ(w.table(), before);
}

TEST(NpcStatsStorage, PassesOverAnNpcWithoutAWholeRecord) {
  NpcDataWriter w(3);
  // Three records take 147 bytes; dropping one leaves record 2, which starts at byte 98, without
  // its last byte.
  Bytes table(w.table().begin(), w.table().end() - 1);
  const Bytes before = table;
  std::vector<NpcStats> stats(3);
  stats[1].strength = 50;
  stats[2].strength = 60;
  npcs::store_stats(stats, table);
  ASSERT_EQ(table.size(), before.size());
  EXPECT_EQ(map::npc_attributes(table, 1)->strength, 50);
  EXPECT_TRUE(std::equal(table.begin() + 2 * 49, table.end(), before.begin() + 2 * 49))
      << "the cut record is left as it was";
}

}  // namespace
