/*
 * Checks how search results are put in order. The at() helper files an item at a chosen place with
 * a chosen sequence number and hands back its record index, and the tests feed such indices to the
 * ordering functions. Those sort by 512-unit row block, then column block, then sequence, and turn
 * indices into item numbers, dropping what does not lie on the map. The last test works on plain
 * candidate pairs and needs no World.
 */
#include "tqengine/src/world/order.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/search.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;
using Indices = std::vector<std::uint32_t>;

class SearchOrder : public ::testing::Test {
 protected:
  SearchOrder() {
    b.shape(1, {});
    b.shape(2, {.family = 6, .x_size = 1, .y_size = 1});
  }
  // An item at (x, y) with the given sequence number; returns its index.
  std::uint32_t at(std::int32_t x, std::int32_t y, std::int32_t sequence) {
    // Setting the sequence after the add replaces the one the World gave, so a case depends on its
    // own numbers and not on the order of adding.
    const ItemNumber n = b.add(1, x, y);
    const std::uint32_t i = *world::index_of(b.world(), n);
    world::set_sequence(b.world(), i, sequence);
    return i;
  }
  Numbers numbers(const Indices& indices) { return search::numbers_of(b.world(), indices); }
  support::WorldBuilder b;
};

TEST_F(SearchOrder, KeyComparesRowBlockThenColumnBlockThenSequence) {
  struct Case {
    std::int32_t px, py, pseq, qx, qy, qseq;
    bool before;
  };
  // Blocks are found by rounding down: y 511 is row 0, y 512 is row 1 and y -1 is row -1. Rounding
  // toward zero would put -1 in block 0, and the first and last cases would fail.
  const Case cases[] = {
      {5000, -1, 9, 0, 0, 0, true},      // row block -1 before row block 0, whatever x
      {0, 511, 0, 0, 512, -9, true},     // rows 0 and 1
      {600, 0, -9, 100, 511, 9, false},  // one row: column block 1 after column block 0
      {0, 0, -5, 511, 511, -2, true},    // one block: sequence
      {0, 0, -2, 10, 10, 3, true},      {0, 0, 3, 10, 10, 3, false},  // equal keys: neither first
      {-1, 0, 0, 0, 0, -9, true},                                     // column block -1
  };
  for (const Case& c : cases) {
    const std::uint32_t p = at(c.px, c.py, c.pseq), q = at(c.qx, c.qy, c.qseq);
    EXPECT_EQ(search::order_key(b.world(), p, q), c.before)
        << c.px << "," << c.py << " vs " << c.qx << "," << c.qy;
  }
}

TEST_F(SearchOrder, NumbersInOrderSortsStablyAndCutsRepeats) {
  const std::uint32_t late = at(10, 10, 3);
  const std::uint32_t early = at(20, 20, -5);
  const std::uint32_t same_a = at(30, 30, 0);
  const std::uint32_t same_b = at(40, 40, 0);  // equal key: index order decides
  const std::uint32_t next_row = at(0, 600, -100);
  const std::uint32_t west = at(-10, 100, 50);
  // same_b stands before same_a and late appears three times, so neither the input order nor a
  // repeat may show in the result.
  const Indices collected{next_row, late, same_b, early, late, same_a, late, west};
  EXPECT_EQ(search::numbers_in_order(b.world(), collected),
            numbers({west, early, same_a, same_b, late, next_row}));
}

TEST_F(SearchOrder, HeldRemovedAndOffMapItemsAreDropped) {
  World& w = b.world();
  const ItemNumber kept = b.add(1, 10, 10);
  const ItemNumber chest = b.add(2, 50, 50);
  const ItemNumber inside = b.put(chest, 1);
  const ItemNumber gone = b.add(1, 20, 20);
  const ItemNumber hidden = b.add(1, 30, 30, 0, false);
  world::remove_item(w, gone);
  // Every record index goes in, so the dropping is done by numbers_in_order itself and not by its
  // caller.
  Indices all;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) all.push_back(i);
  // One block: the later addition has the lower sequence number.
  EXPECT_EQ(search::numbers_in_order(w, all), (Numbers{chest, kept}));
  (void)inside;
  (void)hidden;
}

TEST_F(SearchOrder, EmptyAndSingleListsComeBackUnchanged) {
  const std::uint32_t only = at(100, 100, 0);
  EXPECT_EQ(search::numbers_in_order(b.world(), Indices{}), Numbers{});
  EXPECT_EQ(search::numbers_in_order(b.world(), Indices{only}), numbers({only}));
  Indices none;
  search::unique_ascending(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(SearchOrder, UniqueAscendingCutsRuns) {
  Indices v{7, 3, 3, 9, 7, 3, 0};
  search::unique_ascending(v);
  EXPECT_EQ(v, (Indices{0, 3, 7, 9}));
}

// Each pair is a distance and an item number. 310 and 290 tie at distance 12 and 290 wins as the
// lower number, though it comes later; 260 is lower still but lies at 90. An empty list has no
// nearest.
TEST(NearestCandidate, PicksTheNearestThenTheLowestNumber) {
  const std::vector<search::Candidate> pairs{{40, 300}, {12, 310}, {12, 290}, {90, 260}};
  EXPECT_EQ(search::nearest(pairs), ItemNumber{290});
  EXPECT_FALSE(search::nearest({}));
  std::vector<ItemNumber> numbers{300, 2, 257};
  search::number_order(numbers);
  EXPECT_EQ(numbers, (Numbers{2, 257, 300}));
}

}  // namespace
