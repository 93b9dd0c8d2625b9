#include "tqengine/src/world/search.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/order.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;
using Indices = std::vector<std::uint32_t>;

constexpr std::uint32_t kPoint = 1;      // no size: a box of zero size at its position
constexpr std::uint32_t kTile = 2;       // 1 x 1 x 1 (32 x 32 x 8 units), solid
constexpr std::uint32_t kBig = 3;        // 16 x 16 x 1 (512 x 512 x 8): spans several cells
constexpr std::uint32_t kEgg = 4;        // an egg of family 4
constexpr std::uint32_t kWisp = 5;       // only counts when solid (flag 12), and is not
constexpr std::uint32_t kFlatWall = 6;   // solid, no height
constexpr std::uint32_t kSearchBag = 7;  // a container

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class Searches : public ::testing::Test {
 protected:
  Searches() {
    b.shape(kPoint, {});
    b.shape(kTile, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kBig, {.flags = shapeflag::kSolid, .x_size = 16, .y_size = 16, .z_size = 1});
    b.shape(kEgg, {.family = 4, .x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kWisp,
            {.flags = shapeflag::kIgnoredUnlessSolid, .x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kFlatWall, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 8, .z_size = 0});
    b.shape(kSearchBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1});
  }
  std::uint32_t index(ItemNumber n) { return *world::index_of(b.world(), n); }
  Indices walk(const search::WorldRect& rect) {
    return search::CellQuery(b.world(), rect, [](std::uint32_t, const Item&) { return true; })
        .collect();
  }
  support::WorldBuilder b;
};

TEST_F(Searches, WalkTakesColumnsThenRowsAndCellsInFilingOrder) {
  const ItemNumber c35 = b.add(kPoint, 3 * 256 + 10, 5 * 256 + 10);
  const ItemNumber c26 = b.add(kPoint, 2 * 256 + 10, 6 * 256 + 10);
  const ItemNumber c25a = b.add(kPoint, 2 * 256 + 10, 5 * 256 + 10);
  const ItemNumber c36 = b.add(kPoint, 3 * 256 + 10, 6 * 256 + 10);
  const ItemNumber c25b = b.add(kPoint, 2 * 256 + 200, 5 * 256 + 100);
  const Indices expected{index(c25a), index(c25b), index(c26), index(c35), index(c36)};
  EXPECT_EQ(walk({2 * 256, 3 * 256 + 255, 5 * 256, 6 * 256 + 255}), expected);
  // The same order when the rectangle is wider than the map and only the
  // existing cells are visited.
  EXPECT_EQ(walk({kMin, kMax, kMin, kMax}), expected);
}

TEST_F(Searches, WideWalkKeepsOrderWithCellsOutsideTheMap) {
  const ItemNumber west = b.add(kPoint, -1'000'000, 100);
  const ItemNumber inside = b.add(kPoint, 100, 100);
  const ItemNumber south = b.add(kPoint, 100, 2'000'000'000);
  const ItemNumber north = b.add(kPoint, 100, -5);
  const ItemNumber east = b.add(kPoint, 2'000'000'000, -2'000'000'000);
  const Indices expected{index(west), index(north), index(inside), index(south), index(east)};
  EXPECT_EQ(walk({kMin, kMax, kMin, kMax}), expected);
  EXPECT_EQ(walk({-2'000'000, 2'000'000'000, -300, 2'000'000'000}),
            (Indices{index(west), index(north), index(inside), index(south)}));
}

TEST_F(Searches, SquareSearchCases) {
  const ItemNumber corner = b.add(kTile, -5, -5);  // footprint -37..-5
  const ItemNumber edge = b.add(kTile, 132, 100);  // footprint x 100..132
  const ItemNumber far = b.add(kTile, 1000, 1000);
  const ItemNumber big = b.add(kBig, 600, 600);  // 88..600: four cells and more
  const ItemNumber hidden = b.add(kTile, 10, 10, 0, false);
  const ItemNumber gone = b.add(kTile, 12, 12);
  world::remove_item(b.world(), gone);
  struct Case {
    std::int32_t x, y, r;
    Numbers found;
  };
  const Case cases[] = {
      {0, 0, 10, {corner}},   {100, 90, 0, {edge, big}},  // a point on the footprint's edge counts
      {99, 90, 0, {big}},     {0, 0, 2000, {corner, edge, far, big}},
      {700, 700, 100, {big}}, {900, 900, 100, {far}},
      {5000, 5000, 100, {}},  {0, 0, -1, {}},  // an empty square
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search::items_in_square(b.world(), c.x, c.y, c.r), c.found)
        << c.x << "," << c.y << " r " << c.r;
  }
  (void)hidden;
}

TEST_F(Searches, ItemSpanningCellsIsListedOnceButWalkedOncePerCell) {
  const ItemNumber big = b.add(kBig, 600, 600);  // cells 0..2 by 0..2
  const Indices walked =
      search::CellQuery(b.world(), {300, 600, 300, 600}, [](std::uint32_t, const Item&) {
        return true;
      }).collect();
  EXPECT_EQ(walked, Indices(4, index(big)));
  EXPECT_EQ(search::items_in_square(b.world(), 450, 450, 150), Numbers{big});
  EXPECT_EQ(search::items_in_box(b.world(), {300, 300, 0, 600, 600, 8}), Numbers{big});
}

TEST_F(Searches, SquaresAtTheEndsOfTheRangeNeitherWrapNorWalkEveryCell) {
  const ItemNumber near_max = b.add(kTile, kMax - 10, kMax - 10);
  const ItemNumber near_min = b.add(kTile, kMin + 40, kMin + 40);
  const ItemNumber home = b.add(kTile, 300, 300);
  // In 32 bits x + r wraps to a negative number and the square is empty.
  EXPECT_EQ(search::items_in_square(b.world(), kMax - 5, kMax - 5, 100), Numbers{near_max});
  EXPECT_EQ(search::items_in_square(b.world(), kMin + 5, kMin + 5, 100), Numbers{near_min});
  EXPECT_EQ(search::items_in_square(b.world(), 0, 0, kMax), (Numbers{near_max, near_min, home}));
  EXPECT_EQ(search::items_in_square(b.world(), kMax, kMin, kMax), Numbers{});
  EXPECT_EQ(search::items_in_box(b.world(), {kMin, kMin, kMin, kMax, kMax, kMax}),
            (Numbers{near_max, near_min, home}));
}

TEST_F(Searches, WideSquareGivesTheSameAnswerAsAnyOtherSquareHoldingTheSameItems) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<std::int32_t> pos(-3000, 70000);
  for (int i = 0; i < 300; ++i) b.add(i % 3 == 0 ? kBig : kTile, pos(rng), pos(rng));
  const Numbers wide = search::items_in_square(b.world(), 0, 0, kMax);
  const Numbers fitting = search::items_in_square(b.world(), 33000, 33000, 40000);
  EXPECT_EQ(wide.size(), 300u);
  EXPECT_EQ(wide, fitting);
}

TEST_F(Searches, BoxSearchNeedsStrictOverlapAndSkipsEggsAndNonSolidWisps) {
  const ItemNumber tile = b.add(kTile, 100, 100, 8);  // 68..100 x 68..100 x 8..16
  b.add(kEgg, 100, 100, 8);
  b.add(kWisp, 100, 100, 8);
  struct Case {
    WorldBox box;
    Numbers found;
  };
  const Case cases[] = {
      {{90, 90, 10, 110, 110, 12}, {tile}},
      {{100, 68, 8, 120, 100, 16}, {}},  // face to face on x
      {{68, 68, 16, 100, 100, 30}, {}},  // resting on its top
      {{68, 68, 15, 100, 100, 30}, {tile}},
  };
  for (const Case& c : cases) EXPECT_EQ(search::items_in_box(b.world(), c.box), c.found);
}

class Reach : public Searches {};

TEST_F(Reach, SharedFaceReachesAtAnyRange) {
  const ItemNumber a = b.add(kTile, 100, 100);
  const ItemNumber c = b.add(kTile, 132, 100);  // its x0 is a's x
  EXPECT_TRUE(world::can_reach(b.world(), a, c, 0));
}

TEST_F(Reach, GapBeyondRangeFailsAndGapEqualToRangeGoesOnToTheLines) {
  const ItemNumber a = b.add(kTile, 100, 100);
  const ItemNumber c = b.add(kTile, 232, 100);  // gap 232 - 32 - 100 = 100
  EXPECT_TRUE(world::can_reach(b.world(), a, c, 100));
  EXPECT_FALSE(world::can_reach(b.world(), a, c, 99));
  EXPECT_FALSE(world::can_reach(b.world(), a, 999, 1000));
  EXPECT_FALSE(world::can_reach(b.world(), 999, a, 1000));
}

TEST_F(Reach, ItemsInsideContainersAreReachedThroughTheOutermostOne) {
  const ItemNumber a = b.add(kTile, 100, 100);
  const ItemNumber bag = b.add(kSearchBag, 200, 100);
  const ItemNumber pouch = b.put(bag, kSearchBag);
  const ItemNumber coin = b.put(pouch, kTile);
  EXPECT_TRUE(world::can_reach(b.world(), a, coin, 100));
  EXPECT_FALSE(world::can_reach(b.world(), a, coin, 10));
}

TEST_F(Reach, AReacherInsideAContainerReachesFromItAndSeesThroughIt) {
  // A solid chest 936..1000 x 936..1000 x 0..40 with a coin inside; the
  // coin's own position (0, 0) is far away. Both sight lines start inside
  // the chest, which must not block its own contents.
  support::WorldBuilder w;
  w.shape(kTile, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
  w.shape(kSearchBag,
          {.flags = shapeflag::kSolid, .family = 6, .x_size = 2, .y_size = 2, .z_size = 5});
  const ItemNumber chest = w.add(kSearchBag, 1000, 1000);
  const ItemNumber coin = w.put(chest, kTile);
  const ItemNumber c = w.add(kTile, 900, 980);  // 868..900 x 948..980: a gap of 68
  EXPECT_TRUE(world::can_reach(w.world(), coin, c, 100));
  EXPECT_FALSE(world::can_reach(w.world(), coin, c, 67));
  const ItemNumber far = w.add(kTile, 40, 40);  // near the coin's own position
  EXPECT_FALSE(world::can_reach(w.world(), coin, far, 100));
}

TEST_F(Reach, WallsBlockBothLinesUnlessFlat) {
  const ItemNumber a = b.add(kTile, 100, 100);
  const ItemNumber c = b.add(kTile, 300, 100);
  EXPECT_TRUE(world::can_reach(b.world(), a, c, 500));
  // A flat wall across the way never blocks.
  b.add(kFlatWall, 200, 300);
  EXPECT_TRUE(world::can_reach(b.world(), a, c, 500));
  // A solid wall of height 8 standing on the lines' height does.
  support::WorldBuilder walled;
  walled.shape(kTile, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
  walled.shape(kFlatWall, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 8, .z_size = 1});
  const ItemNumber wa = walled.add(kTile, 100, 100);
  const ItemNumber wc = walled.add(kTile, 300, 100);
  walled.add(kFlatWall, 200, 300);
  EXPECT_FALSE(world::can_reach(walled.world(), wa, wc, 500));
}

TEST_F(Reach, ClearLineBetweenCentresSavesABlockedCornerLine) {
  // a: 68..100 x 68..100; c: 268..300 x 68..100. The corner line runs at
  // y = 100, the centre line at y = 84; a post straddling y = 100 blocks
  // only the first.
  support::WorldBuilder w;
  w.shape(kTile, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
  w.shape(kPoint, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 2});
  const ItemNumber a = w.add(kTile, 100, 100);
  const ItemNumber c = w.add(kTile, 300, 100);
  const ItemNumber post = w.add(kPoint, 216, 110);  // 184..216 x 78..110
  EXPECT_FALSE(world::can_reach(w.world(), a, c, 500)) << "the post covers both lines";
  world::remove_item(w.world(), post);
  w.add(kPoint, 216, 120);  // 88..120: only the corner line's y = 100
  EXPECT_TRUE(world::can_reach(w.world(), a, c, 500));
}

TEST_F(Reach, LongLinesAreJudgedByCellsWithTheSameAnswer) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int32_t> pos(0, 4000);
  for (int i = 0; i < 200; ++i)
    b.add(kTile, pos(rng), pos(rng), static_cast<std::int32_t>(rng() % 40));
  b.add(kTile, -100'000, 500);
  b.add(kTile, 3000, 1'000'000);
  for (int trial = 0; trial < 300; ++trial) {
    search::SightLine line;
    line.world = &b.world();
    std::int64_t longest = 1;
    for (int axis = 0; axis < 3; ++axis) {
      line.start[axis] = pos(rng) - 500;
      line.delta[axis] = static_cast<std::int64_t>(pos(rng)) - 2000;
      longest = std::max(longest, std::abs(line.delta[axis]));
    }
    line.delta[2] /= 50;
    line.n = longest;
    line.ignored[0] = static_cast<ItemNumber>(256 + rng() % 200);
    EXPECT_EQ(search::line_blocked(line, 1), search::line_blocked(line, longest + 10))
        << "trial " << trial;
  }
}

TEST_F(Reach, LinesAcrossTheWholeRangeEndQuickly) {
  // Over four billion points from the bottom of the height range to its
  // top: judged cell by cell, not point by point.
  support::WorldBuilder w;
  w.shape(kTile, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
  w.shape(kBig, {.flags = shapeflag::kSolid, .x_size = 16, .y_size = 16, .z_size = 1});
  w.shape(kSearchBag, {.flags = shapeflag::kSolid, .x_size = 16, .y_size = 16, .z_size = 255});
  const ItemNumber a = w.add(kTile, -1'000'000'000, -1'000'000'000, kMin);
  const ItemNumber c = w.add(kTile, 1'000'000'000, 1'000'000'000, kMax - 8);
  EXPECT_TRUE(world::can_reach(w.world(), a, c, kMax));
  // The corner line runs at a's bottom; the centre line climbs through
  // z = 770 at x = 343.
  w.add(kBig, 600, 600, kMin);
  EXPECT_TRUE(world::can_reach(w.world(), a, c, kMax));
  w.add(kSearchBag, 600, 600, 0);
  EXPECT_FALSE(world::can_reach(w.world(), a, c, kMax));
}

}  // namespace
