/*
 * Checks update_fast_area, which derives half sizes from the view, marks the items in a diamond of
 * 512-unit blocks around the Avatar and reports which ones entered and left since the update
 * before. The half sizes and marks stay in the World between calls, so what a call reports depends
 * on the earlier ones. in_fast_area must give the same answer for a bare position as the mark does
 * for an item standing there.
 */
#include "tqengine/src/world/fastarea.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kThing = 1;
// Gives half sizes 7 and 3, the least there are: a view of 100 x 50 gets the same.
constexpr ViewSize kSmallView{320, 200};

// The Avatar stands in block (10, 10); items are placed by block offsets
// along x + y and x - y.
class FastArea : public ::testing::Test {
 protected:
  FastArea() {
    b.shape(kThing, {});
    b.npc(kAvatar, kThing, 10 * 512 + 100, 10 * 512 + 100);
  }
  // An item in the block s blocks away along x + y and d along x - y
  // (s and d of equal parity).
  ItemNumber at_offset(int s, int d) {
    // Solves s = dx + dy and d = dx - dy for the block. With s = 7 and d = 1 that is dx 4 and dy
    // 3, so block (14, 13). With unequal parity the halves would be cut and the item would land at
    // another offset.
    const int bx = 10 + (s + d) / 2, by = 10 + (s - d) / 2;
    return b.add(kThing, bx * 512 + 7, by * 512 + 7);
  }
  support::WorldBuilder b;
};

TEST_F(FastArea, ViewSizeSetsTheHalfSizes) {
  struct Case {
    ViewSize view;
    std::int32_t sum, diff;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each started 128 pixels of height above 200 adds one to the sum, and each started 256 of width
  // above 320 adds one to the difference. For 1920 x 1080, 880 extra pixels of height make 7 steps
  // and 1600 of width also 7, hence 14 and 10. NaN and minus infinity count as the smallest view.
  const Case cases[] = {
      {{320, 200}, 7, 3}, {{100, 50}, 7, 3},      {{321, 201}, 8, 4}, {{576, 328}, 8, 4},
      {{577, 329}, 9, 5}, {{1920, 1080}, 14, 10}, {{nan, nan}, 7, 3}, {{-inf, -inf}, 7, 3},
  };
  for (const Case& c : cases) {
    world::update_fast_area(b.world(), c.view);
    EXPECT_EQ(b.world().fast_half_sum, c.sum) << c.view.width << "x" << c.view.height;
    EXPECT_EQ(b.world().fast_half_diff, c.diff) << c.view.width << "x" << c.view.height;
  }
}

TEST_F(FastArea, SaturatedViewClampsInsteadOfOverflowing) {
  const ItemNumber far = b.add(kThing, 60000, 60000);
  const auto change =
      world::update_fast_area(b.world(), {3e38f, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(b.world().fast_half_sum, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(b.world().fast_half_diff, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(change.entered, (Numbers{kAvatar, far}));
  // The plain difference x - y would be -4,000,000,000, beyond 32 bits; counted in blocks it is
  // about -7.8 million and fits.
  EXPECT_TRUE(world::in_fast_area(b.world(), -2'000'000'000, 2'000'000'000));
}

TEST_F(FastArea, DiamondWithoutItsCorners) {
  struct Case {
    int s, d;
    bool inside;
  };
  // A block at both limits at once is a corner and stays out: (7, 3) is outside although (7, 1) is
  // inside.
  const Case cases[] = {
      {0, 0, true}, {7, 3, false}, {7, 1, true},  {-7, -3, false}, {-7, 1, true},
      {5, 3, true}, {8, 0, false}, {1, 5, false}, {6, -4, false},  {-6, 2, true},
  };
  for (const Case& c : cases) {
    const ItemNumber n = at_offset(c.s, c.d);
    // Items of earlier cases stay in the world, so the test looks for n in the list and doesn't
    // compare the whole list.
    const auto change = world::update_fast_area(b.world(), kSmallView);
    const bool entered =
        std::find(change.entered.begin(), change.entered.end(), n) != change.entered.end();
    EXPECT_EQ(entered, c.inside) << c.s << "," << c.d;
    EXPECT_EQ(b.item(n).fast_area, c.inside ? 1 : 0);
    const Item& it = b.item(n);
    EXPECT_EQ(world::in_fast_area(b.world(), it.stored.x, it.stored.y), c.inside);
  }
}

TEST_F(FastArea, NegativePositionsUseFloorBlocks) {
  StoredItem avatar = b.item(kAvatar).stored;
  avatar.x = 100;
  avatar.y = 100;
  // Moves the Avatar to block (0, 0), so that blocks on both sides of zero come into range.
  world::set_record_of(b.world(), b.data(), kAvatar, avatar);
  // Blocks along x only: block -3 is 3 away on both diagonals (inside);
  // x = -1537 lies in block -4 (a truncating division would say -3).
  struct Case {
    std::int32_t x;
    bool inside;
  };
  // Position 1535 is in block 2 and inside; 2048 is in block 4, whose difference of 4 exceeds the
  // half size 3.
  const Case cases[] = {{-1, true}, {-1536, true}, {-1537, false}, {1535, true}, {2048, false}};
  for (const Case& c : cases) {
    const ItemNumber n = b.add(kThing, c.x, 100);
    world::update_fast_area(b.world(), kSmallView);
    EXPECT_EQ(b.item(n).fast_area, c.inside ? 1 : 0) << c.x;
    EXPECT_EQ(world::in_fast_area(b.world(), c.x, 100), c.inside) << c.x;
  }
}

TEST_F(FastArea, EnteredAndLeftAcrossUpdates) {
  World& w = b.world();
  const ItemNumber a = at_offset(1, 1);
  const ItemNumber c = at_offset(2, 0);
  // Stands in the Avatar's own block but off the map, so none of the lists below may name it.
  const ItemNumber hidden = b.add(kThing, 10 * 512, 10 * 512, 0, false);
  auto first = world::update_fast_area(w, kSmallView);
  EXPECT_EQ(first.entered, (Numbers{kAvatar, a, c}));
  EXPECT_TRUE(first.left.empty());
  auto again = world::update_fast_area(w, kSmallView);
  EXPECT_TRUE(again.entered.empty());
  EXPECT_TRUE(again.left.empty());

  // c walks away, a is removed: a loses its mark without being reported.
  StoredItem moved = b.item(c).stored;
  moved.x += 20 * 512;
  world::set_record_of(w, b.data(), c, moved);
  world::remove_item(w, a);
  const ItemNumber fresh = at_offset(0, 2);
  auto third = world::update_fast_area(w, kSmallView);
  EXPECT_EQ(third.entered, Numbers{fresh});
  EXPECT_EQ(third.left, Numbers{c});
  // The item has been removed, so its slot is reached through the raw number to see that the mark
  // was cleared.
  EXPECT_EQ(w.items()[w.number_map().raw(a)].fast_area, 0);
  (void)hidden;
}

TEST_F(FastArea, WithoutAnAvatarEveryMarkedItemLeaves) {
  World& w = b.world();
  const ItemNumber a = at_offset(0, 0);
  const ItemNumber c = at_offset(1, 1);
  // A view of 1000 x 1000 gives a half sum of 14, unlike the 7 of kSmallView, so the last check
  // can tell kept half sizes from newly computed ones.
  world::update_fast_area(w, {1000, 1000});
  const std::int32_t sum = w.fast_half_sum;
  world::remove_item(w, kAvatar);
  world::remove_item(w, c);
  const auto change = world::update_fast_area(w, kSmallView);
  EXPECT_TRUE(change.entered.empty());
  EXPECT_EQ(change.left, Numbers{a}) << "the removed Avatar and item leave unreported";
  EXPECT_EQ(w.fast_half_sum, sum) << "half sizes keep their values";
}

TEST_F(FastArea, HeldItemsAreNeverCandidates) {
  support::WorldBuilder w;
  w.shape(kThing, {});
  w.shape(2, {.family = 6});
  w.npc(kAvatar, kThing, 1000, 1000);
  const ItemNumber bag = w.add(2, 1000, 1000);
  // Only the bag may enter; the thing inside it has a holder and must not be listed.
  w.put(bag, kThing);
  const auto change = world::update_fast_area(w.world(), kSmallView);
  EXPECT_EQ(change.entered, (Numbers{kAvatar, bag}));
}

}  // namespace
