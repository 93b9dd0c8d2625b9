#include "tqrender/src/draw_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/world_builder.hpp"
#include "tests/tqrender/order_shapes.hpp"

namespace {

using order_shapes::kBox;
using order_shapes::kFlat;
using order_shapes::kPost;
using order_shapes::kSheet;

support::WorldBuilder builder() {
  support::WorldBuilder b;
  b.shape(kBox, {.x_size = 2, .y_size = 2, .z_size = 1});
  b.shape(kFlat, {.x_size = 2, .y_size = 2});
  b.shape(kPost, {.x_size = 1, .y_size = 1, .z_size = 4});
  b.shape(kSheet, {.flags = shapeflag::kRoofMap, .x_size = 2, .y_size = 2});
  return b;
}

struct Placed {
  std::uint32_t shape;
  std::int32_t x, y, z;
};

SortEntry entry_of(support::WorldBuilder& b, const Placed& p) {
  const ItemNumber n = b.add(p.shape, p.x, p.y, p.z);
  return painter::sort_entry(b.data(), b.world(), *world::index_of(b.world(), n));
}

TEST(SortEntries, HoldTheBoxInQuarterUnitsAndItsScreenCorners) {
  support::WorldBuilder b = builder();
  const SortEntry e = entry_of(b, {kPost, 97, 64, 8});
  EXPECT_EQ(e.qx, 24);
  EXPECT_EQ(e.qy, 16);
  EXPECT_EQ(e.qw, 8);
  EXPECT_EQ(e.qd, 8);
  EXPECT_EQ(e.qh, 32);
  EXPECT_EQ(e.x0, 65);
  EXPECT_EQ(e.y0, 32);
  EXPECT_EQ(e.top, 40);
  EXPECT_EQ(e.left_x, 65 / 4 - 64 / 4);
  EXPECT_EQ(e.right_x, 97 / 4 - 32 / 4);
  EXPECT_EQ(e.far_top_y, 65 / 8 + 32 / 8 - 40);
  EXPECT_EQ(e.near_bottom_y, 97 / 8 + 64 / 8 - 8);
  EXPECT_EQ(e.flat, 0);
  // Negative positions shift toward minus infinity but divide toward zero.
  const SortEntry neg = entry_of(b, {kFlat, -5, -5, 0});
  EXPECT_EQ(neg.qx, -2);
  EXPECT_EQ(neg.qw, 16);
  EXPECT_EQ(neg.near_x, 0);
  EXPECT_EQ(neg.qh, 1);
  EXPECT_EQ(entry_of(b, {kSheet, 64, 64, 0}).qh, 0);
}

TEST(BoxOrder, DecidesTheCasesOfStackedAndNeighbouringBoxes) {
  struct Case {
    const char* what;
    Placed a, b;
    int a_to_b, b_to_a;
    bool a_first;
  };
  const Case cases[] = {
      {"a box under another on the same footprint",
       {kBox, 64, 64, 0},
       {kBox, 64, 64, 8},
       0,
       1,
       true},
      {"a box behind its neighbour along y", {kBox, 64, 64, 0}, {kBox, 64, 128, 0}, 0, 1, true},
      {"a box behind its neighbour along x", {kBox, 64, 64, 0}, {kBox, 128, 64, 0}, 0, 1, true},
      {"a floor behind a post standing in front of it",
       {kFlat, 64, 64, 8},
       {kPost, 96, 96, 0},
       0,
       1,
       true},
      {"the same box in front", {kBox, 64, 128, 0}, {kBox, 64, 64, 0}, 1, 0, false},
  };
  for (const Case& c : cases) {
    support::WorldBuilder b = builder();
    const SortEntry a = entry_of(b, c.a);
    const SortEntry e = entry_of(b, c.b);
    EXPECT_EQ(painter::box_order(a, e), c.a_to_b) << c.what;
    EXPECT_EQ(painter::box_order(e, a), c.b_to_a) << c.what;
    EXPECT_EQ(painter::draws_before(a, e), c.a_first) << c.what;
    EXPECT_EQ(painter::draws_before(e, a), !c.a_first) << c.what;
  }
}

TEST(DrawsBefore, PutsTheLowerOfTwoFlatItemsOnOneSpotFirst) {
  support::WorldBuilder b = builder();
  const SortEntry low = entry_of(b, {kFlat, 64, 64, 0});
  const SortEntry high = entry_of(b, {kFlat, 64, 64, 16});
  EXPECT_TRUE(painter::draws_before(low, high));
  EXPECT_FALSE(painter::draws_before(high, low));
}

// Entries whose boxes no comparison decides and whose screen areas overlap,
// so that the flag and position steps of the pairwise test answer.
SortEntry undecided(std::int32_t near, std::uint8_t flag3, std::uint8_t flag10) {
  SortEntry e;
  e.qw = -1000;
  e.left_x = -100;
  e.right_x = 100;
  e.far_top_y = -10;
  e.near_bottom_y = 10;
  e.top = 100;
  e.x = e.y = near;
  e.flag3 = flag3;
  e.flag10 = flag10;
  return e;
}

TEST(DrawOrder, CutsACycleOfThePairwiseTestAndDrawsEachItemOnce) {
  const SortEntry a = undecided(100, 1, 0);
  const SortEntry b = undecided(100, 1, 1);
  const SortEntry c = undecided(90, 0, 0);
  ASSERT_TRUE(painter::draws_before(a, b));
  ASSERT_TRUE(painter::draws_before(b, c));
  ASSERT_TRUE(painter::draws_before(c, a));
  const std::vector<ScreenRect> rects(3, ScreenRect{0, 0, 10, 10});
  for (const auto& entries : {std::vector<SortEntry>{a, b, c}, std::vector<SortEntry>{c, a, b},
                              std::vector<SortEntry>{b, c, a}}) {
    std::vector<std::uint32_t> order = painter::search_order(rects, entries);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 2}));
  }
  // Searching from a: c must come first, and b before a is never found since
  // a is on the stack when b is searched.
  EXPECT_EQ(painter::search_order(rects, {a, b, c}), (std::vector<std::uint32_t>{1, 2, 0}));
}

TEST(DrawOrder, LeavesItemsWhoseRectanglesDoNotOverlapInStartOrder) {
  // The second would be drawn first if the two were compared.
  const SortEntry front = undecided(100, 0, 0);
  const SortEntry back = undecided(100, 0, 1);
  ASSERT_TRUE(painter::draws_before(back, front));
  const std::vector<ScreenRect> apart{{0, 0, 10, 10}, {10, 0, 10, 10}};
  EXPECT_EQ(painter::search_order(apart, {front, back}), (std::vector<std::uint32_t>{0, 1}));
  const std::vector<ScreenRect> overlapping{{0, 0, 10, 10}, {9, 0, 10, 10}};
  EXPECT_EQ(painter::search_order(overlapping, {front, back}), (std::vector<std::uint32_t>{1, 0}));
}

TEST(DrawOrder, FollowsALongChainWithoutRecursion) {
  // Each item draws before the previous one; the search goes 100,000 deep.
  constexpr std::uint32_t kCount = 100000;
  std::vector<SortEntry> entries;
  std::vector<ScreenRect> rects;
  for (std::uint32_t k = 0; k < kCount; ++k) {
    SortEntry e = undecided(0, 0, 0);
    e.x = -static_cast<std::int32_t>(k);  // x + y smaller first
    entries.push_back(e);
    rects.push_back({static_cast<std::int32_t>(k) * 4, 0, 5, 5});
  }
  const std::vector<std::uint32_t> order = painter::search_order(rects, entries);
  ASSERT_EQ(order.size(), kCount);
  EXPECT_EQ(order.front(), kCount - 1);
  EXPECT_EQ(order.back(), 0u);
}

// The search as it is defined: each item's neighbours found by testing it
// against every other position, with no squares to file them under.
std::vector<std::uint32_t> every_pair_order(const std::vector<ScreenRect>& rects,
                                            const std::vector<SortEntry>& entries) {
  const auto n = static_cast<std::uint32_t>(rects.size());
  std::vector<std::uint8_t> state(n, 0);
  std::vector<std::uint32_t> order;
  std::vector<std::pair<std::uint32_t, bool>> stack;
  for (std::uint32_t start = 0; start < n; ++start) {
    stack.emplace_back(start, false);
    while (!stack.empty()) {
      const auto [p, finishing] = stack.back();
      stack.pop_back();
      if (finishing) {
        state[p] = 2;
        order.push_back(p);
        continue;
      }
      if (state[p] != 0) continue;
      state[p] = 1;
      stack.emplace_back(p, true);
      for (std::uint32_t q = n; q-- > 0;) {
        if (q != p && state[q] == 0 && painter::overlaps(rects[q], rects[p]) &&
            painter::draws_before(entries[q], entries[p]))
          stack.emplace_back(q, false);
      }
    }
  }
  return order;
}

// A crowd of stacked boxes, posts and flat items whose rectangles overlap
// many times over, as in a busy town: the search finds the order of the
// definition whether its squares are laid flat (near) or filed in a map
// (some rectangles far off), as the squares it has finished with empty.
TEST(DrawOrder, FindsInACrowdTheOrderOfTestingEveryPair) {
  struct Case {
    const char* name;
    std::int32_t far_off;  // added to every 50th rectangle's x
  };
  for (const Case& c : {Case{"near", 0}, Case{"far", 1 << 24}}) {
    SCOPED_TRACE(c.name);
    support::WorldBuilder b = builder();
    std::mt19937 rng(52);
    std::vector<SortEntry> entries;
    std::vector<ScreenRect> rects;
    for (std::uint32_t k = 0; k < 1500; ++k) {
      const std::uint32_t shapes[] = {kBox, kFlat, kPost, kSheet};
      const Placed placed{shapes[rng() % 4], static_cast<std::int32_t>(1000 + rng() % 1024),
                          static_cast<std::int32_t>(1000 + rng() % 1024),
                          static_cast<std::int32_t>(8 * (rng() % 6))};
      entries.push_back(entry_of(b, placed));
      const ScreenRect at{entries.back().near_x - 16, entries.back().near_bottom_y - 40, 32, 48};
      rects.push_back(k % 50 == 0 ? ScreenRect{at.x + c.far_off, at.y, at.w, at.h} : at);
    }
    EXPECT_EQ(painter::search_order(rects, entries), every_pair_order(rects, entries));
  }
}

}  // namespace
