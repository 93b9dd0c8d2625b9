/*
 * Fills a table of heights keyed by grid cell with 9,600 entries, compares it with a std::map,
 * then empties and reuses it.
 */
#include "tqrender/src/cell_heights.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(CellHeights, KeepsEveryCellThroughGrowthAndRaisesToTheLargerHeight) {
  CellHeights cells;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> expected;
  for (std::int32_t x = -60; x < 60; ++x) {
    for (std::int32_t y = -40; y < 40; ++y) {
      // The remainder keeps its sign, so negative heights occur too: x = -60, y = -40 gives -940 %
      // 50 = -40.
      const std::int32_t z = (x * 7 + y * 13) % 50;
      cells.raise({x * 1024, y}, z);
      // A lower raise must leave z standing.
      cells.raise({x * 1024, y}, z - 5);
      expected[{x * 1024, y}] = z;
    }
  }
  EXPECT_EQ(cells.size(), expected.size());
  for (const auto& [key, z] : expected) {
    const std::int32_t* found = cells.find({key.first, key.second});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, z);
  }
  EXPECT_EQ(cells.find({1, 1000}), nullptr);
  std::size_t seen = 0;
  cells.each([&](GridKey, std::int32_t) { ++seen; });
  EXPECT_EQ(seen, expected.size());

  cells.clear();
  EXPECT_TRUE(cells.empty());
  // The loop filled this cell, so null shows the clear dropped it.
  EXPECT_EQ(cells.find({0, 0}), nullptr);
  cells.set({0, 0}, -3);
  EXPECT_EQ(*cells.find({0, 0}), -3);
  EXPECT_EQ(CellHeights{}.find({0, 0}), nullptr);
}

}  // namespace
