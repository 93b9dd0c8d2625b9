/*
 * Checks functions that go through a list of item numbers and count, pick, split or search it by
 * shape, distance, view, event target or contents. The lists deliberately mix usable numbers with
 * removed, hidden or unknown ones, since the functions must pass over or sort out those without
 * failing. Folds registers the shapes, and the derived fixtures add a table to stand things on or
 * NPC stats for the target search. Expected lists are written in the order of the input, which the
 * results keep.
 */
#include "tqengine/src/world/folds.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kRock = 1;   // 1 x 1 x 1
constexpr std::uint32_t kBag = 2;    // a container
constexpr std::uint32_t kTable = 3;  // 4 x 4 x 2
constexpr std::uint32_t kGem = 289;

class Folds : public ::testing::Test {
 protected:
  Folds() {
    b.shape(kRock, {.x_size = 1, .y_size = 1, .z_size = 1}, {8, 8, 8});
    b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 255});
    b.shape(kTable, {.x_size = 4, .y_size = 4, .z_size = 2});
    b.shape(kGem, {.x_size = 1, .y_size = 1, .z_size = 1});
  }
  World& w() { return b.world(); }
  // Returns a number that once belonged to an item and no longer resolves, which differs from a
  // number never given out, such as 999.
  ItemNumber gone(std::uint32_t shape) {
    const ItemNumber n = b.add(shape, 0, 0);
    world::remove_item(w(), n);
    return n;
  }
  support::WorldBuilder b;
};

TEST_F(Folds, CountNearCountsTheShapeWithinRangeOnEveryAxisAliveAndOnTheMap) {
  // Covers numbers 0 to 2 only. NPC 2 stands right on the centre with the right shape, so its dead
  // flag alone keeps it out.
  std::vector<NpcStats> stats(3);
  stats[2].dead = true;
  b.npc(2, kRock, 100, 100);  // dead
  const Numbers list = {
      b.add(kRock, 150, 100, 0),         // 50 away: counted
      b.add(kRock, 100, 100, 50),        // 50 up: counted
      b.add(kRock, 100, 151, 0),         // 51 away
      b.add(kRock, 100, 100, 51),        // 51 up
      b.add(kTable, 100, 100, 0),        // another shape
      b.add(kRock, 100, 100, 0, false),  // off the map
      gone(kRock),
      2,
      b.npc(7, kRock, 60, 140),  // beyond the stats table: alive
  };
  // The range is inclusive and taken on each axis by itself. The third one counted is NPC 7, which
  // is 40 away along both x and y.
  EXPECT_EQ(world::count_near(w(), stats, list, kRock, {100, 100, 0}, 50), 3u);
}

TEST(ByteListsOf, GivesOneCopyPerListedNumberAndEmptyForUnknownOnes) {
  const std::map<ItemNumber, Bytes> lists = {{5, {1, 2}}, {300, {9}}};
  // Number 6 has no entry but keeps its place as an empty list, so result and input line up by
  // index.
  EXPECT_EQ(world::byte_lists_of(Numbers{300, 6, 5, 300}, lists),
            (std::vector<Bytes>{{9}, {}, {1, 2}, {9}}));
}

TEST_F(Folds, SplitActorsSeparatesResolvingNpcsFromEverythingElse) {
  const ItemNumber rock = b.add(kRock, 10, 10);
  b.npc(4, kRock, 20, 20);
  b.npc(5, kRock, 30, 30);
  const ItemNumber dead = gone(kRock);
  // The last argument names an actor to keep out of the first list: 4 is a resolving NPC, yet it
  // goes with the others.
  const world::ActorSplit split = world::split_actors(w(), Numbers{rock, 5, 999, 4, dead}, 4);
  EXPECT_EQ(split.actors, (Numbers{5}));
  EXPECT_EQ(split.others, (Numbers{rock, 999, 4, dead}));
}

// A table whose top spans x and y 1000..1128.
class OnTable : public Folds {
 protected:
  OnTable() {
    // The position is the high corner in x and y, and a size unit is 32 there and 8 in z. Four
    // units from 1128 start at 1000, and the top lies at 16.
    table = b.add(kTable, 1128, 1128, 0);
    z = top().z1;
  }
  WorldBox top() { return b.item(table).box(); }
  ItemNumber table = 0;
  std::int32_t z = 0;
};

TEST_F(OnTable, RestingOnKeepsItemsStandingOnTheTopWithFootprintsOverlapping) {
  const ItemNumber on = b.add(kRock, 1050, 1050, z);
  const ItemNumber corner = b.add(kRock, 1001, 1001, z);    // 969..1001 overlaps by one unit
  const ItemNumber edge = b.add(kRock, 1000, 1050, z);      // only touches the table's side
  const ItemNumber far_edge = b.add(kRock, 1160, 1050, z);  // 1128..1160 only touches
  // One unit above the top is already not resting, since the heights must be equal.
  const ItemNumber above = b.add(kRock, 1050, 1050, z + 1);
  const ItemNumber excluded = b.add(kRock, 1060, 1060, z);
  // Stands exactly as the rock named on does, yet the result leaves NPCs out.
  b.npc(9, kRock, 1050, 1050, z);
  const Numbers list = {corner, edge, far_edge, above, 9, excluded, table, gone(kRock), on};
  EXPECT_EQ(world::resting_on(w(), list, excluded, top()), (Numbers{corner, on}));
}

TEST_F(Folds, InViewAreaWithTheSmallestViewKeepsTheFastAreaDiamond) {
  b.npc(kAvatar, kRock, 5 * 512 + 100, 20 * 512 + 100);
  Numbers all;
  for (std::int32_t bx = 0; bx < 16; ++bx) {
    // The grid reaches past the diamond around block (5, 20) on every side, so blocks wrongly kept
    // outside it would show up as well.
    for (std::int32_t by = 12; by < 28; ++by)
      all.push_back(b.add(kRock, bx * 512 + 7, by * 512 + 7));
  }
  world::update_fast_area(w(), {320, 200});
  Numbers awake;
  for (const ItemNumber n : all) {
    if (b.item(n).fast_area) awake.push_back(n);
  }
  // Another point of the Avatar's block, 200 units off on both axes. Equal results show that only
  // the block of the centre counts.
  const WorldPoint centre{5 * 512 + 300, 20 * 512 + 300, 0};
  EXPECT_EQ(world::in_view_area(w(), all, centre, {320, 200}), awake);
  EXPECT_EQ(world::in_view_area(w(), all, centre, {0, 0}), awake);
}

TEST_F(Folds, InViewAreaGrowsWithTheViewAndLeavesTheCornersOut) {
  // Half sizes 7 (200 pixels high) and 3 + 2 (577 wide); at 201 high, 8.
  struct Row {
    std::int32_t bx, by;
    bool kept;
    bool kept_taller;
  };
  const std::vector<Row> rows = {
      {3, 4, true, true},     // sum 7, diff 1
      {4, 4, false, true},    // sum 8
      {0, 5, true, true},     // sum 5, diff 5
      {6, 0, false, false},   // diff 6
      {5, 1, true, true},     // sum 6, diff 4
      {1, -4, true, true},    // sum -3, diff 5
      {6, 1, false, true},    // sum 7 and diff 5: a corner
      {-1, -6, false, true},  // the opposite corner
  };
  for (const Row& r : rows) {
    // Row offsets count from block (16, 16), as 8192 is 16 * 512, and the centre lies in that
    // block.
    const ItemNumber n = b.add(kRock, 8192 + r.bx * 512, 8192 + r.by * 512);
    const WorldPoint centre{8192 + 100, 8192 + 100, 0};
    EXPECT_EQ(world::in_view_area(w(), Numbers{n}, centre, {577, 200}).size(), r.kept ? 1u : 0u)
        << r.bx << ", " << r.by;
    // One more pixel of height raises the half sum from 7 to 8. Row (6, 1), with sum 7 and
    // difference 5, is then no longer a corner and is kept, while (6, 0) still fails on its
    // difference of 6.
    EXPECT_EQ(world::in_view_area(w(), Numbers{n}, centre, {577, 201}).size(),
              r.kept_taller ? 1u : 0u)
        << r.bx << ", " << r.by << " taller";
  }
}

TEST(Without, KeepsTheNumbersTheSecondListLacksInOrder) {
  // Both copies of 5 go, not just the first.
  EXPECT_EQ(world::without(Numbers{5, 3, 5, 9, 1}, Numbers{5, 1}), (Numbers{3, 9}));
}

class EventTargets : public Folds {
 protected:
  EventTargets() : stats(20) {
    // The searches below use mask 0x05. Alignment 0x01 shares a bit with it, while the 0x02 given
    // to NPC 12 shares none.
    for (ItemNumber n = 2; n < 20; ++n) stats[n].alignment = 0x01;
    stats[12].alignment = 0x02;
  }
  std::vector<NpcStats> stats;
};

TEST_F(EventTargets, FirstTargetPassesTheCheckSharesTheMaskAndResolves) {
  b.npc(11, kRock, 130, 70);
  b.npc(12, kRock, 100, 100);  // alignment 2: not in the mask
  b.npc(13, kRock, 80, 160);
  b.npc(30, kRock, 100, 100);  // beyond the stats table
  std::vector<ItemNumber> checked;
  // Records the order of the questions and turns down 11, which would otherwise be the first
  // fitting target.
  const auto check = [&](ItemNumber a, ItemNumber n) {
    EXPECT_EQ(a, 1);
    checked.push_back(n);
    return n != 11;
  };
  const Numbers list = {30, 11, 12, 14, 13, 2};  // 14 has stats but no item
  const auto found = world::first_event_target(w(), stats, check, list, 1, 0x05, {100, 100, 0});
  // NPC 13 is 20 away along x and 60 along y, and the distance reported is the larger of the two.
  EXPECT_EQ(found, (world::EventTarget{13, 60}));
  // The check is asked before stats, alignment or existence are looked at, so 30, 12 and 14 appear
  // here too. Number 2 doesn't, because the search ends at 13.
  EXPECT_EQ(checked, (Numbers{30, 11, 12, 14, 13}));
  // 11 is turned down, 12 has the wrong alignment and 30 has no stats. Here missing stats rule an
  // NPC out, whereas count_near takes such an NPC as alive.
  EXPECT_FALSE(world::first_event_target(w(), stats, check, Numbers{11, 12, 30}, 1, 0x05, {}));
}

TEST_F(Folds, HoldsShapeFrameSearchesTheListThenDownThroughContents) {
  const ItemNumber bag = b.add(kBag, 10, 10);
  const ItemNumber inner = b.put(bag, kBag);
  StoredItem gem;
  gem.shape = kRock;
  gem.frame = 2;
  b.put(inner, gem);
  const ItemNumber plain = b.add(kRock, 20, 20);
  EXPECT_TRUE(world::holds_shape_frame(w(), Numbers{plain, bag}, kRock, 2));
  EXPECT_TRUE(world::holds_shape_frame(w(), Numbers{plain}, kRock, 0));
  EXPECT_FALSE(world::holds_shape_frame(w(), Numbers{plain, bag}, kRock, 1));
  EXPECT_FALSE(world::holds_shape_frame(w(), Numbers{plain}, kRock, 2));
}

// Bags nested `depth` levels below the first, a frame-2 rock in the last.
ItemNumber nest(support::WorldBuilder& b, int depth) {
  const ItemNumber top = b.add(kBag, 10, 10);
  ItemNumber at = top;
  for (int i = 0; i < depth; ++i) at = b.put(at, kBag);
  StoredItem rock;
  rock.shape = kRock;
  rock.frame = 2;
  b.put(at, rock);
  return top;
}

TEST_F(Folds, HoldsShapeFrameLooksAs64LevelsDeepAndNoFurther) {
  // 63 nested bags plus the listed one make 64 to open, just within the default limit; one more
  // puts the rock out of reach.
  EXPECT_TRUE(world::holds_shape_frame(w(), Numbers{nest(b, 63)}, kRock, 2));
  EXPECT_FALSE(world::holds_shape_frame(w(), Numbers{nest(b, 64)}, kRock, 2));
  EXPECT_FALSE(world::holds_shape_frame(w(), Numbers{nest(b, 5000)}, kRock, 2));
}

TEST_F(Folds, HoldsShapeFrameLooksAsManyLevelsDownAsTheCallerCounts) {
  struct Case {
    int bags;  // below the listed one, the rock under the last
    int levels;
    bool found;
  };
  // Levels count the bags that may be opened, the listed one included. Two bags below the first
  // need three levels, so two don't find the rock, and zero levels open nothing.
  for (const Case c : {Case{1, 2, true}, Case{2, 2, false}, Case{0, 1, true}, Case{0, 0, false}}) {
    EXPECT_EQ(world::holds_shape_frame(w(), Numbers{nest(b, c.bags)}, kRock, 2, c.levels), c.found)
        << c.bags << " bags, " << c.levels << " levels";
  }
}

TEST_F(Folds, HoldsShapeFrameEndsOnAContainerLoop) {
  const ItemNumber a = b.add(kBag, 10, 10);
  const ItemNumber c = b.put(a, kBag);
  // Puts the outer bag into the bag it holds, so going down never reaches an end by itself. The
  // search must still return.
  world::set_holder(w(), *world::index_of(w(), a), {holder::kContainer, c});
  EXPECT_FALSE(world::holds_shape_frame(w(), Numbers{a}, kRock, 2));
}

TEST_F(Folds, FirstOfShape289IsTheFirstResolvingOneInListOrder) {
  const ItemNumber dead = gone(kGem);
  const ItemNumber rock = b.add(kRock, 10, 10);
  const ItemNumber second = b.add(kGem, 20, 20);
  // Made after second and off the map, yet expected as the answer: the order of the list decides,
  // not the number or being on the map.
  const ItemNumber first = b.add(kGem, 30, 30, 0, false);
  EXPECT_EQ(world::first_of_shape_289(w(), Numbers{dead, rock, first, second}), first);
  EXPECT_FALSE(world::first_of_shape_289(w(), Numbers{dead, rock}));
}

}  // namespace
