// The cell index keeps outside the map's grid only the cells that list
// something: an item carried through far-off cells leaves nothing behind.

#include "tqengine/src/world/cells.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/world.hpp"

namespace cells_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The cells outside the grid that have a list, by x then y.
std::vector<std::pair<std::int32_t, std::int32_t>> outside(const CellIndex& cells) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  cells.each_outside(
      [&](MapCell c, std::span<const std::uint32_t>) { out.emplace_back(c.x, c.y); });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CellIndex, AnEmptiedCellOutsideTheGridIsDropped) {
  CellIndex cells;
  for (std::int32_t i = 0; i < 10000; ++i) {
    const MapCell far{-1 - i, 300 + i};
    cells.add(far, 7);
    cells.add(far, 8);
    cells.remove(far, 7);
    cells.remove(far, 8);
  }
  EXPECT_THAT(outside(cells), IsEmpty());
  // Inside the grid an emptied list stays, as the grid has a place for it.
  cells.add({3, 3}, 7);
  cells.remove({3, 3}, 7);
  EXPECT_THAT(cells.at({3, 3}), IsEmpty());
}

TEST(CellIndex, ListsGivenBackServeOtherCellsWithoutMixingThem) {
  CellIndex cells;
  const MapCell a{-5, -5}, b{-6, -6}, c{-7, 400}, d{300, 3};
  for (std::uint32_t i = 0; i < 20; ++i) cells.add(a, i);  // grows through three blocks
  cells.add(b, 90);
  cells.add(d, 91);
  cells.remove(a, 99);  // not listed: the list stays
  EXPECT_EQ(cells.at(a).size(), 20u);
  for (std::uint32_t i = 0; i < 20; ++i) cells.remove(a, i);
  cells.add(c, 4);
  cells.add(c, 5);
  cells.add(a, 6);
  EXPECT_THAT(cells.at(a), ElementsAre(6u));
  EXPECT_THAT(cells.at(b), ElementsAre(90u));
  EXPECT_THAT(cells.at(c), ElementsAre(4u, 5u));
  EXPECT_THAT(cells.at(d), ElementsAre(91u));
  EXPECT_EQ(outside(cells), (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                {-7, 400}, {-6, -6}, {-5, -5}, {300, 3}}));
  cells.remove({-8, -8}, 4);  // a cell never used
  EXPECT_EQ(outside(cells).size(), 4u);
}

TEST(CellIndex, AWorldItemMovedThroughFarCellsIsListedOnlyWhereItLies) {
  support::WorldBuilder b;
  b.shape(1, {.x_size = 1, .y_size = 1});
  const ItemNumber n = b.add(1, 100, 100);
  World& w = b.world();
  const std::uint32_t i = *world::index_of(w, n);
  StoredItem s = w.item(i).stored;
  for (std::int32_t step = 1; step <= 2000; ++step) {
    s.x = -256 * step - 100;
    world::replace_record(w, b.data(), i, s);
  }
  EXPECT_EQ(outside(w.cells()), (std::vector<std::pair<std::int32_t, std::int32_t>>{{-2001, 0}}));
  EXPECT_THAT(w.cells().at({-2001, 0}), ElementsAre(i));
}

}  // namespace cells_test
