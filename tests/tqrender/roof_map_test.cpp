/*
 * Tests how roofs become a grid of 32-pixel cells and how that grid decides whether an item is
 * covered. The first half places items in a small world, runs build_roof_map and compares the
 * resulting cells and heights. The second half writes roof cells by hand and asks is_covered, so a
 * fault in building the map can't hide one in reading it. The two sides round differently: a roof
 * marks a cell it fills completely, while an item needs a roof over every cell it merely touches.
 */
#include "tqrender/src/roof_map.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/support/world_builder.hpp"

namespace {

using Cells = std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t>;

// The tests below give a shape one of these bits without the other, and neither alone marks a
// cell.
constexpr std::uint16_t kRoofFlags = shapeflag::kRoofMap | shapeflag::kBit4;

// Copies the grid into an ordered map, so the order in which each() visits cells can't affect a
// comparison, and an extra cell fails a test just as a missing one does.
Cells cells_of(const RoofMap& roofs) {
  Cells out;
  roofs.each([&](GridKey key, std::int32_t z) { out[{key.x, key.y}] = z; });
  return out;
}

struct CellCase {
  const char* what;
  std::int32_t x, y, z;
  std::uint8_t xs, ys, zs;
  Cells expected;
};

class RoofCells : public ::testing::TestWithParam<CellCase> {};

// The item's x and y are the footprint's last pixel, and it extends towards smaller coordinates.
// Two cells wide at 320 spans 257 to 320: cell 9 (288 to 319) fits, but cell 8 lacks pixel 256. At
// 319 the span is 256 to 319 and both fit.
TEST_P(RoofCells, MarkTheCellsEntirelyInsideTheMovedFootprint) {
  const CellCase& c = GetParam();
  support::WorldBuilder b;
  b.shape(1, {.flags = kRoofFlags, .x_size = c.xs, .y_size = c.ys, .z_size = c.zs});
  b.add(1, c.x, c.y, c.z);
  RoofMap roofs;
  painter::build_roof_map(roofs, b.data(), b.world(), std::nullopt, false);
  EXPECT_EQ(cells_of(roofs), c.expected) << c.what;
}

// Height shifts the footprint 4 pixels per z unit towards the origin, so z -8 moves 255 to 287 and
// fills cell 8. In the case moved by its top, z 8 alone would give cell (13, 8); the shape's own
// height moves it on to (12, 7).
INSTANTIATE_TEST_SUITE_P(
    Painter, RoofCells,
    ::testing::Values(
        CellCase{"two cells wide at px 320", 320, 320, 0, 2, 2, 0, {{{9, 9}, 0}}},
        CellCase{"two cells wide at px 319", 319, 320, 0, 2, 2, 0, {{{8, 9}, 0}, {{9, 9}, 0}}},
        CellCase{"one cell wide, not on a cell edge", 320, 320, 0, 1, 1, 0, {}},
        CellCase{"one cell wide on a cell edge", 319, 319, 0, 1, 1, 0, {{{9, 9}, 0}}},
        CellCase{"negative coordinates", -1, -1, 0, 1, 1, 0, {{{-1, -1}, 0}}},
        CellCase{"moved by its top", 480, 320, 8, 2, 2, 1, {{{12, 7}, 8}}},
        CellCase{"below the ground", 255, 255, -8, 1, 1, 0, {{{8, 8}, -8}}},
        CellCase{"no size", 319, 319, 0, 0, 0, 0, {}}));

TEST(Painter, RoofCellTakesTheHighestRoof) {
  support::WorldBuilder b;
  b.shape(1, {.flags = kRoofFlags, .x_size = 2, .y_size = 2});
  // The offsets cancel the shift of 4 pixels per z unit (160 for 40, 64 for 16, 96 for 24), so all
  // three roofs land on cell (9, 9). The highest is added first, so a map that kept the last one
  // written would fail.
  b.add(1, 320 + 160, 320 + 160, 40);
  b.add(1, 320 + 64, 320 + 64, 16);
  b.add(1, 320 + 96, 320 + 96, 24);
  RoofMap roofs;
  painter::build_roof_map(roofs, b.data(), b.world(), std::nullopt, false);
  EXPECT_EQ(cells_of(roofs), (Cells{{{9, 9}, 40}}));
}

TEST(Painter, RoofMapTakesOnlyDrawnRoofsWithBothFlags) {
  support::WorldBuilder b;
  b.shape(1, {.flags = kRoofFlags, .x_size = 1, .y_size = 1});
  b.shape(2, {.flags = shapeflag::kBit4, .x_size = 1, .y_size = 1});
  b.shape(3, {.flags = shapeflag::kRoofMap, .x_size = 1, .y_size = 1});
  b.shape(4, {.flags = kRoofFlags | shapeflag::kRoof, .x_size = 1, .y_size = 1});
  b.shape(5, {.flags = kRoofFlags | shapeflag::kBit8, .x_size = 1, .y_size = 1});
  b.shape(6, {.family = family::kContainer});
  // Cell k lies at px 319 + 32 k: each roof has a cell of its own.
  const auto at = [](int k) { return 319 + 32 * k; };
  b.add(1, at(0), 319);
  b.add(2, at(1), 319);                        // not in the roof map
  b.add(3, at(2), 319);                        // not a roof candidate
  b.add(4, at(3), 319);                        // hidden
  // The extra 200 pixels undo the shift for z 50, leaving the roof in cell 13.
  b.add(1, at(4) + 4 * 50, 319 + 4 * 50, 50);  // above the cut-away
  b.add(5, at(5) + 4 * 50, 319 + 4 * 50, 50);  // stays above the cut-away
  b.add(1, at(6), 319, 0, false);              // off the map
  const ItemNumber gone = b.add(1, at(7), 319);
  world::remove_item(b.world(), gone);
  // The contained item has coordinates that would mark cell 17 if it lay on the ground.
  const ItemNumber bag = b.add(6, 0, 0);
  StoredItem inside;
  inside.shape = 1;
  inside.x = at(8);
  inside.y = 319;
  b.put(bag, inside);

  RoofMap roofs;
  painter::build_roof_map(roofs, b.data(), b.world(), std::nullopt, false);
  EXPECT_EQ(cells_of(roofs), (Cells{{{9, 9}, 0}, {{13, 9}, 50}, {{14, 9}, 50}}));
  // Reuses the filled map: cell 13 must disappear, so a build has to discard earlier results. Cell
  // 12 now appears, as the shape hidden before is drawn with these arguments.
  painter::build_roof_map(roofs, b.data(), b.world(), 40, true);
  EXPECT_EQ(cells_of(roofs), (Cells{{{9, 9}, 0}, {{12, 9}, 0}, {{14, 9}, 50}}));
}

struct CoverCase {
  const char* what;
  std::int32_t x, y, z;
  ShapeInfo info;
  Cells roofs;
  bool covered;
};

class CoveredTest : public ::testing::TestWithParam<CoverCase> {};

// The sized case needs nine roofs: one cell of width from 100 spans 69 to 100, cells 2 and 3, and
// the height extends it into cell 1 on both axes.
TEST_P(CoveredTest, NeedsEveryTouchedCellUnderAHigherRoof) {
  const CoverCase& c = GetParam();
  support::WorldBuilder b;
  b.shape(1, c.info);
  b.add(1, c.x, c.y, c.z);
  RoofMap roofs;
  for (const auto& [cell, z] : c.roofs) roofs.set({cell.first, cell.second}, z);
  std::vector<std::uint8_t> memo;
  // The memo starts empty; the call grows it to one byte per item and stores the answer at the
  // item's number.
  EXPECT_EQ(painter::is_covered(memo, roofs, b.data(), b.world(), 0), c.covered) << c.what;
  EXPECT_EQ(memo, std::vector<std::uint8_t>{c.covered ? painter::covered::kCovered
                                                      : painter::covered::kOpen});
}

// Without sizes the footprint reaches 4 units up: (100, 100) touches cell
// (3, 3) only, (98, 100) cells 2 and 3 in x.
INSTANTIATE_TEST_SUITE_P(
    Painter, CoveredTest,
    ::testing::Values(CoverCase{"single cell under a roof", 100, 100, 0, {}, {{{3, 3}, 10}}, true},
                      CoverCase{"roof at the item's height", 100, 100, 0, {}, {{{3, 3}, 0}}, false},
                      CoverCase{"no roof", 100, 100, 0, {}, {}, false},
                      CoverCase{"second cell bare", 98, 100, 0, {}, {{{3, 3}, 10}}, false},
                      CoverCase{
                          "both cells roofed", 98, 100, 0, {}, {{{2, 3}, 10}, {{3, 3}, 10}}, true},
                      CoverCase{"negative coordinates", -1, -1, 0, {}, {{{-1, -1}, 10}}, true},
                      CoverCase{"moved by its height", 140, 140, 10, {}, {{{3, 3}, 11}}, true},
                      CoverCase{"flat roof flag and no height: nothing below it",
                                31,
                                31,
                                0,
                                {.flags = shapeflag::kRoofMap},
                                {{{0, 0}, 10}},
                                false},
                      CoverCase{"sized footprint",
                                100,
                                100,
                                0,
                                {.x_size = 1, .y_size = 1, .z_size = 1},
                                {{{1, 1}, 9},
                                 {{1, 2}, 9},
                                 {{1, 3}, 9},
                                 {{2, 1}, 9},
                                 {{2, 2}, 9},
                                 {{2, 3}, 9},
                                 {{3, 1}, 9},
                                 {{3, 2}, 9},
                                 {{3, 3}, 9}},
                                true}));

TEST(Painter, CoveredTestIsMemoisedUntilItsByteIsReset) {
  support::WorldBuilder b;
  b.shape(1, {});
  b.add(1, 100, 100);
  b.add(1, 1000, 1000);
  RoofMap roofs;
  std::vector<std::uint8_t> memo;
  EXPECT_FALSE(painter::is_covered(memo, roofs, b.data(), b.world(), 1));
  EXPECT_EQ(memo.size(), 2u);
  // 1000 / 32 falls in cell 31, so this roof does cover item 1, yet the next call still returns
  // the stored answer. Whoever changes the roofs must reset the bytes.
  roofs.set({31, 31}, 10);
  EXPECT_FALSE(painter::is_covered(memo, roofs, b.data(), b.world(), 1));
  memo[1] = painter::covered::kUnknown;
  EXPECT_TRUE(painter::is_covered(memo, roofs, b.data(), b.world(), 1));
}

}  // namespace
