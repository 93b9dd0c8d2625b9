#include "tqengine/src/world/touching.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint16_t kSolid = shapeflag::kSolid;

constexpr std::uint32_t kChair = 1;  // 2 x 2 x 2, solid
constexpr std::uint32_t kCup = 2;    // 1 x 1 x 1
constexpr std::uint32_t kFloor = 3;  // 15 x 15 x 1: spans several cells
constexpr std::uint32_t kEgg = 4;    // 1 x 1 x 1, family 4
constexpr std::uint32_t kBag = 5;    // a container, 1 x 1 x 1
constexpr std::uint32_t kCrate = 6;  // 2 x 2 x 2, solid

class Touching : public ::testing::Test {
 protected:
  Touching() {
    b.shape(kChair, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    b.shape(kCup, {.x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kFloor, {.flags = kSolid, .x_size = 15, .y_size = 15, .z_size = 1});
    b.shape(kEgg, {.family = 4, .x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 50});
    b.shape(kCrate, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
  }
  const World& w() { return b.world(); }
  support::WorldBuilder b;
};

// A chair (x, y 236..300, z 8..24) on a floor spanning four cells, with a
// cup inside its box, a cup on its seat, a cup beside it and an egg in it.
class Chair : public Touching {
 protected:
  Chair() {
    overlapping = b.add(kCup, 290, 290, 12);
    floor = b.add(kFloor, 400, 400, 0);  // x, y -80..400, top 8
    chair = b.add(kChair, 300, 300, 8);
    on_seat = b.add(kCup, 280, 280, 24);
    beside = b.add(kCup, 332, 300, 8);  // x 300..332: shares the chair's east face
    b.add(kEgg, 270, 270, 12);
  }
  ItemNumber overlapping = 0, floor = 0, chair = 0, on_seat = 0, beside = 0;
};

TEST_F(Chair, TouchingListsWhatOverlapsAndWhatItStandsOnOnceInRecordOrder) {
  EXPECT_EQ(collision::touching_items(w(), chair), (Numbers{overlapping, floor}));
}

TEST_F(Chair, TouchingListsTheChairUnderTheCupOnItsSeat) {
  EXPECT_EQ(collision::touching_items(w(), on_seat), (Numbers{chair}));
}

TEST_F(Chair, TouchingIsEmptyForItemsNotLyingOnTheMap) {
  EXPECT_EQ(collision::touching_items(w(), 999), Numbers{});
  world::set_off_map(b.world(), chair, true);
  EXPECT_EQ(collision::touching_items(w(), chair), Numbers{});
  world::set_off_map(b.world(), chair, false);
  const ItemNumber bag = b.add(kBag, 290, 290, 8);
  const ItemNumber held = b.put(bag, kCup);
  EXPECT_EQ(collision::touching_items(w(), held), Numbers{});
  world::remove_item(b.world(), chair);
  EXPECT_EQ(collision::touching_items(w(), chair), Numbers{});
}

TEST_F(Chair, TouchingSkipsRemovedAndHiddenNeighbours) {
  world::remove_item(b.world(), overlapping);
  world::set_off_map(b.world(), floor, true);
  EXPECT_EQ(collision::touching_items(w(), chair), Numbers{});
}

TEST_F(Chair, SettleListKeepsTheInputOrderAndSkipsWhatIsNotThere) {
  const ItemNumber hidden = b.add(kCup, 100, 100, 8);
  world::set_off_map(b.world(), hidden, true);
  const auto list = collision::settle_list(w(), {on_seat, 999, hidden, chair});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ((std::vector{list[0].x, list[0].y, list[0].z}), (std::vector{280, 280, 24}));
  EXPECT_EQ(list[0].number, on_seat);
  EXPECT_EQ((std::vector{list[1].x, list[1].y, list[1].z}), (std::vector{300, 300, 8}));
  EXPECT_EQ(list[1].number, chair);
  // What each touched then, with nothing moved since.
  const collision::TouchedBefore before(w(), list);
  EXPECT_EQ(before.of(list[0]), (Numbers{chair}));
  EXPECT_EQ(before.of(list[1]), (Numbers{overlapping, floor}));
}

// --- actors::touching ----------------------------------------------------------

// Three crates stacked at (700, 700): a at 0, m at 16, c at 32.
class Stack : public Touching {
 protected:
  Stack() {
    a = b.add(kCrate, 700, 700, 0);
    m = b.add(kCrate, 700, 700, 16);
    c = b.add(kCrate, 700, 700, 32);
  }
  Numbers touching(ItemNumber n, bool on_top, bool below, bool recursive) {
    Numbers out;
    actors::touching(w(), n, on_top, below, recursive, out);
    return out;
  }
  ItemNumber a = 0, m = 0, c = 0;
};

TEST_F(Stack, OnTopListsOnlyWhatRestsDirectlyOnTheTop) {
  EXPECT_EQ(touching(a, true, false, false), (Numbers{m}));
  EXPECT_EQ(touching(m, true, false, false), (Numbers{c}));
  EXPECT_EQ(touching(c, true, false, false), Numbers{});
  EXPECT_EQ(touching(c, false, true, false), (Numbers{m}));
}

TEST_F(Stack, RecursiveListsFartherItemsFirst) {
  EXPECT_EQ(touching(a, true, false, true), (Numbers{c, m}));
  EXPECT_EQ(touching(c, false, true, true), (Numbers{a, m}));
}

TEST_F(Stack, BothWaysComeInSearchOrder) {
  // Items loaded with no flags get ever lower sequence numbers, so within
  // one block the later one comes first.
  EXPECT_EQ(touching(m, true, true, false), (Numbers{c, a}));
}

TEST_F(Stack, AppendsToTheListAndLeavesItAloneForAMissingItem) {
  Numbers out{42};
  actors::touching(w(), a, true, false, false, out);
  EXPECT_EQ(out, (Numbers{42, m}));
  actors::touching(w(), 999, true, true, true, out);
  EXPECT_EQ(out, (Numbers{42, m}));
}

TEST_F(Stack, ItemInABagIsJudgedAtTheBagsPlace) {
  const ItemNumber bag = b.add(kBag, 690, 690, 48);  // on c's top
  const ItemNumber coin = b.put(bag, kCup);
  EXPECT_EQ(touching(coin, false, true, false), (Numbers{c}));
}

TEST_F(Stack, EdgeContactIsNoStacking) {
  b.add(kCrate, 764, 700, 16);  // x 700..764: beside a's top face
  EXPECT_EQ(touching(a, true, false, false), (Numbers{m}));
}

// Layers of two crates, each resting on both below it: the recursive walk
// meets the upper layers along exponentially many paths, and takes each
// crate once.
TEST(TouchingLattice, RecursiveWalkListsEachItemOnceHoweverManyPathsReachIt) {
  support::WorldBuilder b;
  b.shape(kCrate, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
  ItemNumber bottom = 0;
  for (std::int32_t layer = 0; layer < 20; ++layer) {
    const ItemNumber n = b.add(kCrate, 700, 700, layer * 16);
    b.add(kCrate, 720, 720, layer * 16);
    if (layer == 0) bottom = n;
  }
  Numbers out;
  actors::touching(b.world(), bottom, true, false, true, out);
  EXPECT_EQ(out.size(), std::size_t{38});  // two crates in each of 19 layers above
  std::sort(out.begin(), out.end());
  EXPECT_EQ(std::adjacent_find(out.begin(), out.end()), out.end());
}

// A stack taller than the walk's depth limit: the crates beyond it are not
// followed.
TEST(TouchingLattice, RecursiveWalkFollowsAStackAtMost64ItemsUp) {
  support::WorldBuilder b;
  b.shape(kCrate, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
  std::vector<ItemNumber> stack;
  for (std::int32_t level = 0; level < 100; ++level)
    stack.push_back(b.add(kCrate, 700, 700, level * 16));
  Numbers out;
  actors::touching(b.world(), stack[0], true, false, true, out);
  ASSERT_EQ(out.size(), actors::kMaxStackDepth);
  EXPECT_EQ(out.front(), stack[64]);
  EXPECT_EQ(out.back(), stack[1]);
}

// --- the game's search predicates ----------------------------------------------

Item item_at(std::int32_t x, std::int32_t y, std::uint8_t fast_area, std::uint8_t from_glob) {
  Item it;
  it.stored.x = x;
  it.stored.y = y;
  it.fast_area = fast_area;
  it.from_glob = from_glob;
  return it;
}

TEST(SearchPredicates, AwakeSquareCountsEndsAndSkipsSleepingGlobMembers) {
  const search::WorldRect r{100, 200, 300, 400};
  struct Case {
    Item it;
    bool in;
  };
  const Case cases[] = {
      {item_at(100, 300, 1, 0), true},  {item_at(200, 400, 0, 0), true},
      {item_at(99, 300, 1, 0), false},  {item_at(150, 401, 1, 0), false},
      {item_at(150, 350, 0, 1), false}, {item_at(150, 350, 1, 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::in_square_awake(c.it, r), c.in) << c.it.stored.x << ", " << c.it.stored.y;
  }
}

TEST(SearchPredicates, StackedWithNeedsFootprintOverlapAndTheRightFace) {
  Item it;  // x, y 36..100, z 16..32
  it.x0 = it.y0 = 36;
  it.stored.x = it.stored.y = 100;
  it.stored.z = 16;
  it.z1 = 32;
  const WorldBox top_of{0, 0, 0, 64, 64, 16};  // it rests on this box's top
  const WorldBox under{0, 0, 32, 64, 64, 48};  // this box rests on it
  EXPECT_TRUE(search::is_stacked_with(5, it, 9, top_of, true, false));
  EXPECT_FALSE(search::is_stacked_with(5, it, 9, top_of, false, true));
  EXPECT_TRUE(search::is_stacked_with(5, it, 9, under, false, true));
  EXPECT_FALSE(search::is_stacked_with(5, it, 9, under, true, false));
  EXPECT_FALSE(search::is_stacked_with(9, it, 9, top_of, true, true));
  EXPECT_FALSE(search::is_stacked_with(5, it, 9, {0, 0, 0, 36, 64, 16}, true, true));
}

}  // namespace
