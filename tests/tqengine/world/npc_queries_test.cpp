#include "tqengine/src/world/npc_queries.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/support/objcache_writer.hpp"
#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/game_worlds.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kPerson = 1;  // 2 x 2 x 4
constexpr std::uint32_t kNpcQueriesRock = 2;
constexpr std::uint16_t kBoth = itemflag::kTravels | itemflag::kOffMapNpc;

ShapeInfo person() { return {.x_size = 2, .y_size = 2, .z_size = 4}; }

StoredItem npc_record(ItemNumber n, std::int32_t x, std::int32_t y, std::uint16_t flags,
                      std::uint8_t map_array = 0) {
  StoredItem s;
  s.shape = kPerson;
  s.x = x;
  s.y = y;
  s.npc = n;
  s.flags = flags;
  s.map_array = map_array;
  return s;
}

// Files an NPC under its slot with the given record.
void put_npc(support::WorldBuilder& b, ItemNumber n, const StoredItem& s, bool on_map = true) {
  world::insert_item(b.world(), b.data(), s, n, on_map);
}

class Travel : public ::testing::Test {
 protected:
  Travel() : b(3) { b.shape(kPerson, person()); }
  World& w() { return b.world(); }
  support::WorldBuilder b;
};

TEST_F(Travel, MarkedNpcsAreLiveFlaggedNpcsOnTheMapAscendingWithoutTheAvatar) {
  put_npc(b, 9, npc_record(9, 10, 10, itemflag::kTravels));
  put_npc(b, kAvatar, npc_record(kAvatar, 10, 10, itemflag::kTravels));
  put_npc(b, 2, npc_record(2, 10, 10, itemflag::kTravels));
  put_npc(b, 3, npc_record(3, 10, 10, itemflag::kTravels), false);  // off the map
  put_npc(b, 4, npc_record(4, 10, 10, 0));                          // not flagged
  put_npc(b, 5, npc_record(0, 10, 10, itemflag::kTravels));         // NPC word 0
  put_npc(b, 6, npc_record(6, 10, 10, itemflag::kTravels));
  put_npc(b, 255, npc_record(255, 10, 10, itemflag::kTravels));
  world::remove_item(w(), 6);
  EXPECT_EQ(travel::marked_npcs(w()), (Numbers{2, 9, 255}));
  EXPECT_FALSE(travel::is_marked_npc(w(), kAvatar));
}

TEST_F(Travel, NpcsOfMapAreTheLiveOffMapNpcsPlacedOnThatMap) {
  put_npc(b, 12, npc_record(12, 10, 10, 0, 8), false);
  put_npc(b, 7, npc_record(7, 10, 10, 0, 8), false);
  put_npc(b, 8, npc_record(8, 10, 10, 0, 8));         // on the map
  put_npc(b, 9, npc_record(9, 10, 10, 0, 5), false);  // another map
  put_npc(b, kAvatar, npc_record(kAvatar, 10, 10, 0, 8), false);
  put_npc(b, 13, npc_record(13, 10, 10, 0, 8), false);
  world::remove_item(w(), 13);
  EXPECT_EQ(travel::npcs_of_map(w(), 8), (Numbers{7, 12}));
}

// The current map 3, maps 7 and 9 left earlier, and an object cache.
class Everywhere : public ::testing::Test {
 protected:
  Everywhere() : here(3), seven(7), nine(9) {
    for (auto* b : {&here, &seven, &nine}) b->shape(kPerson, person()).shape(kNpcQueriesRock, {});
  }
  GameWorlds game() {
    table.clear();
    table.emplace(7, seven.world());
    table.emplace(9, nine.world());
    return {here.world(), &table, cache.cache(), npcs};
  }
  // An object-cache NPC slot on a map.
  void cached(std::size_t n, std::uint16_t x, std::uint16_t y, std::uint8_t map,
              std::uint16_t flags = 0) {
    cache.slot(n, {.first = x, .second = y, .shape = kPerson, .flags = flags, .map_array = map});
  }
  support::WorldBuilder here, seven, nine;
  support::ObjectCacheWriter cache;
  ByteView npcs;
  MapTable table;
};

TEST_F(Everywhere, AnNpcHeldByWorldsIsMarkedWhenEveryWorldHoldingItIsBothFlagged) {
  put_npc(here, 10, npc_record(10, 1, 1, kBoth));
  put_npc(here, 11, npc_record(11, 1, 1, kBoth));
  put_npc(nine, 11, npc_record(11, 1, 1, itemflag::kTravels));
  put_npc(seven, 12, npc_record(12, 1, 1, kBoth), false);
  put_npc(nine, 12, npc_record(12, 1, 1, kBoth));
  put_npc(seven, 13, npc_record(13, 1, 1, itemflag::kOffMapNpc));
  cached(13, 0, 0, 50, kBoth);  // the cache is not asked when a World holds it
  const GameWorlds g = game();
  EXPECT_TRUE(world::is_marked_everywhere(g, 10));
  EXPECT_FALSE(world::is_marked_everywhere(g, 11));
  EXPECT_TRUE(world::is_marked_everywhere(g, 12));
  EXPECT_FALSE(world::is_marked_everywhere(g, 13));
}

TEST_F(Everywhere, AnNpcNoWorldHoldsIsJudgedByItsObjectCacheEntry) {
  struct Row {
    std::uint16_t x, y;
    std::uint8_t map;
    std::uint16_t flags;
    bool selected;
  };
  const std::vector<Row> rows = {
      {0, 0, 50, kBoth, true},                // both flags: selected wherever it is
      {0, 0, 50, itemflag::kTravels, false},  // on a map no World is of
      {10, 0, 3, 0, true},                    // on the current map, x not 0
      {0, 10, 9, 0, true},                    // on a map left earlier, y not 0
      {0, 0, 9, 0, false},                    // at (0, 0)
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    cached(20 + i, r.x, r.y, r.map, r.flags);
    EXPECT_EQ(world::is_marked_everywhere(game(), static_cast<ItemNumber>(20 + i)), r.selected)
        << "row " << i;
  }
}

TEST_F(Everywhere, SelectsEveryNpcFrom2To254ThatNothingHolds) {
  const GameWorlds bare{here.world(), nullptr, {}, {}};
  const Numbers all = world::npcs_marked_everywhere(bare);
  ASSERT_EQ(all.size(), 253u);
  EXPECT_EQ(all.front(), 2);
  EXPECT_EQ(all.back(), 254);
}

TEST_F(Everywhere, ItemRecordPrefersTheCurrentWorldThenMapsLeftThenTheCache) {
  put_npc(here, 20, npc_record(20, 100, 100, 0));
  put_npc(seven, 20, npc_record(20, 700, 700, 0));
  put_npc(nine, 21, npc_record(21, 900, 900, 0));
  cached(21, 50, 50, 40);
  cached(22, 60, 70, 40);
  const GameWorlds g = game();
  EXPECT_EQ(host::item_record(g, 20)->x, 100);
  EXPECT_EQ(host::item_record(g, 21)->x, 900);
  const auto from_cache = host::item_record(g, 22);
  ASSERT_TRUE(from_cache);
  EXPECT_EQ(from_cache->x, 60);
  EXPECT_EQ(from_cache->y, 70);
  EXPECT_EQ(from_cache->npc, 22);
}

TEST_F(Everywhere, ItemRecordFindsNothingWhereTheRulesSayNone) {
  const ItemNumber rock =
      seven.add(kNpcQueriesRock, 10, 10);  // numbers from 256 mean nothing elsewhere
  put_npc(here, 30, npc_record(30, 1, 1, 0));
  world::remove_item(here.world(), 30);
  cached(30, 5, 5, 40);  // removed here: the cache answers
  cached(31, 5, 5, 3);   // its map is the current one
  cached(32, 5, 5, 9);   // its map was left earlier and that World lacks it
  cached(33, 0, 0, 40);  // no record at (0, 0)
  cached(kAvatar, 5, 5, 40);
  const GameWorlds g = game();
  EXPECT_FALSE(host::item_record(g, rock));
  EXPECT_TRUE(host::item_record(g, 30));
  EXPECT_FALSE(host::item_record(g, 31));
  EXPECT_FALSE(host::item_record(g, 32));
  EXPECT_FALSE(host::item_record(g, 33));
  EXPECT_FALSE(host::item_record(g, kAvatar));
  EXPECT_FALSE(host::item_record(g, 34));
}

TEST(NpcsForSchedules, TakesNpcsNotDeadWithARecordWhoseFlag0800IsClear) {
  std::vector<NpcStats> stats(6);
  stats[3].dead = true;
  const std::map<ItemNumber, std::uint16_t> records = {
      {1, 0}, {2, itemflag::kOffMapNpc}, {3, 0}, {4, 0x0080}, {200, 0}, {255, 0}};
  std::vector<ItemNumber> asked;
  const auto host = [&](ItemNumber n) -> std::optional<StoredItem> {
    asked.push_back(n);
    const auto found = records.find(n);
    if (found == records.end()) return std::nullopt;
    StoredItem s;
    s.flags = found->second;
    return s;
  };
  EXPECT_EQ(world::npcs_for_schedules(stats, host), (Numbers{1, 4, 200, 255}));
  EXPECT_EQ(asked.size(), 254u);  // every number but the dead one
}

// An actor 64 units square hit at (5064, 5064): its world box starts at
// (5000, 5000), the point distances are counted from.
class Allies : public ::testing::Test {
 protected:
  Allies() : stats(40) {
    b.shape(kPerson, person());
    put_npc(b, kHit, npc_record(kHit, 5064, 5064, 0));
    stats[kHit].alignment = 3;
    stats[kHit].enemy_alignment = 4;
  }
  ItemNumber ally(ItemNumber n, std::int32_t x, std::int32_t y, bool on_map = true) {
    put_npc(b, n, npc_record(n, x, y, 0), on_map);
    if (n < stats.size()) {
      stats[n].alignment = 3;
      stats[n].enemy_alignment = 4;
    }
    return n;
  }
  static constexpr ItemNumber kHit = 10;
  support::WorldBuilder b;
  std::vector<NpcStats> stats;
};

TEST_F(Allies, CountDistanceOnTheLargerAxisUpTo1024) {
  ally(30, 6024, 6024);
  ally(2, 3976, 3976);
  ally(31, 6025, 5000);
  ally(32, 5000, 3975);
  EXPECT_EQ(combat::allies_near(b.world(), stats, kHit), (Numbers{2, 30}));
}

TEST_F(Allies, LeaveOutTheDeadStrangersFightersHiddenAndUnknown) {
  ally(11, 5000, 5000);
  stats[ally(12, 5000, 5000)].dead = true;
  stats[ally(13, 5000, 5000)].alignment = 2;
  stats[ally(14, 5000, 5000)].enemy_alignment = 2;
  combat::set_in_combat(b.world(), ally(15, 5000, 5000), true);
  ally(16, 5000, 5000, false);
  ally(200, 5000, 5000);  // beyond the stats table
  ally(17, 5000, 5000);
  EXPECT_EQ(combat::allies_near(b.world(), stats, kHit), (Numbers{11, 17}));
}

// The damage step counts from the Avatar: the same reach around the point it
// names, wherever the hit actor stands.
TEST_F(Allies, CountFromThePointTheCallerNames) {
  ally(30, 9024, 1000);  // 1024 from the point, 3960 from the hit actor's box
  ally(31, 5000, 5000);  // beside the hit actor, 4000 from the point
  EXPECT_EQ(combat::allies_near(b.world(), stats, kHit, {8000, 2000, 0}), (Numbers{30}));
  EXPECT_TRUE(
      combat::allies_near(b.world(), std::span(stats).first(kHit), kHit, {8000, 2000, 0}).empty());
}

TEST_F(Allies, AreNoneWhenTheHitActorHasNoStats) {
  ally(11, 5000, 5000);
  EXPECT_TRUE(combat::allies_near(b.world(), std::span(stats).first(kHit), kHit).empty());
}

}  // namespace
