/*
 * Checks two questions about roofs: at what height the nearest roof over an item starts, and
 * whether a roof separates two items. The Roofs fixture registers flagged and plain slabs, and its
 * tests add them step by step, so later answers also depend on slabs added earlier in the same
 * test. RoofBetween puts one ceiling over two items and asks the second question. An item's
 * position is its far corner: its box reaches back 32 units per x and y size and up 8 per z size.
 */
#include "tqengine/src/world/roofs.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"

namespace {

constexpr std::uint16_t kRoofFlag = shapeflag::kRoof;

constexpr std::uint32_t kThing = 1;     // 2 x 2 x 2
constexpr std::uint32_t kSlab = 2;      // 8 x 8 x 1, roof
constexpr std::uint32_t kEggSlab = 3;   // the same, family 4
constexpr std::uint32_t kPlain = 4;     // 8 x 8 x 1, no roof
constexpr std::uint32_t kRoofsBag = 5;  // a container, 1 x 1 x 1
constexpr std::uint32_t kCeiling = 6;   // 15 x 15 x 1, roof

class Roofs : public ::testing::Test {
 protected:
  Roofs() {
    b.shape(kThing, {.x_size = 2, .y_size = 2, .z_size = 2});
    b.shape(kSlab, {.flags = kRoofFlag, .x_size = 8, .y_size = 8, .z_size = 1});
    b.shape(kEggSlab, {.flags = kRoofFlag, .family = 4, .x_size = 8, .y_size = 8, .z_size = 1});
    b.shape(kPlain, {.x_size = 8, .y_size = 8, .z_size = 1});
    b.shape(kRoofsBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 50});
    b.shape(kCeiling, {.flags = kRoofFlag, .x_size = 15, .y_size = 15, .z_size = 1});
  }
  std::optional<std::int32_t> roof(ItemNumber n) { return collision::roof_above(b.world(), n); }
  support::WorldBuilder b;
};

TEST_F(Roofs, NearestRoofIsTheLowestBottomAboveTheTop) {
  const ItemNumber thing = b.add(kThing, 500, 500, 0);  // top 16
  EXPECT_EQ(roof(thing), std::nullopt);
  // At 600 a slab spans 344 to 600 in x and y, around the thing's 436 to 500. This one covers it
  // but has no roof flag, so it changes nothing.
  b.add(kPlain, 600, 600, 30);
  EXPECT_EQ(roof(thing), std::nullopt);
  b.add(kSlab, 600, 600, 60);
  b.add(kSlab, 600, 600, 40);
  b.add(kSlab, 520, 520, 50);
  EXPECT_EQ(roof(thing), 40);
  EXPECT_EQ(roof(999), std::nullopt);
}

TEST_F(Roofs, RoofTheItemPokesIntoIsPreferredAndTheLowerOfTwoWins) {
  const ItemNumber thing = b.add(kThing, 500, 500, 0);  // top 16
  b.add(kSlab, 600, 600, 20);
  b.add(kSlab, 600, 600, 8);  // bottom below the top: distance 0
  EXPECT_EQ(roof(thing), 8);
  // Bottoms 8 and 4 are both below the top at 16, so both count as distance 0 and the tie goes to
  // the lower. The slab at 20 is 4 away and loses to either.
  b.add(kSlab, 600, 600, 4);
  EXPECT_EQ(roof(thing), 4);
}

TEST_F(Roofs, RoofMustReachAboveTheItemAndStartWithinReach) {
  const ItemNumber high = b.add(kThing, 500, 500, 100);
  b.add(kSlab, 600, 600, 92);  // top 100: not above the item's bottom
  EXPECT_EQ(roof(high), std::nullopt);
  // The reach is measured from the item's height (16), not from its top.
  b.add(kSlab, 600, 600, 266);
  // 266 less the height 16 is 250, which is out of reach; 265 gives 249, which is within it. The
  // item's real top at 116 plays no part.
  EXPECT_EQ(roof(high), std::nullopt);
  b.add(kSlab, 600, 600, 265);
  EXPECT_EQ(roof(high), 265);
}

TEST_F(Roofs, EggsAndTheItemItselfCountAsRoofs) {
  const ItemNumber thing = b.add(kThing, 500, 500, 0);
  b.add(kEggSlab, 600, 600, 40);
  EXPECT_EQ(roof(thing), 40);
  // This slab spans 24 to 32, so its top is above its own bottom and its bottom is below its own
  // top. It passes the same tests as another roof would, at distance 0.
  const ItemNumber slab = b.add(kSlab, 2000, 2000, 24);
  EXPECT_EQ(roof(slab), 24);
}

TEST_F(Roofs, RoofAlongAnEdgeDoesNotCover) {
  const ItemNumber thing = b.add(kThing, 500, 500, 0);  // x 436..500
  b.add(kSlab, 436, 600, 40);                           // x 180..436
  EXPECT_EQ(roof(thing), std::nullopt);
}

// A ceiling from x, y 520..1000 at height 80..88 over two items on the
// ground floor.
class RoofBetween : public Roofs {
 protected:
  RoofBetween() {
    b.add(kCeiling, 1000, 1000, 80);
    low_a = b.add(kThing, 700, 700, 0);
    low_b = b.add(kThing, 900, 900, 0);
  }
  bool none(ItemNumber a, ItemNumber c) { return collision::no_roof_between(b.world(), a, c); }
  ItemNumber low_a = 0;
  ItemNumber low_b = 0;
};

TEST_F(RoofBetween, ItemsUnderTheSameCeilingAreTogether) {
  EXPECT_TRUE(none(low_a, low_b));
  EXPECT_TRUE(none(low_b, low_a));
}

TEST_F(RoofBetween, ItemOnTheFloorAboveIsSeparated) {
  // The ceiling's top at 88 is not above this item's bottom, so it is no roof for it. The roof
  // over low_a, starting at 80, separates the two in either order.
  const ItemNumber upstairs = b.add(kThing, 800, 800, 88);
  EXPECT_FALSE(none(low_a, upstairs));
  EXPECT_FALSE(none(upstairs, low_a));
  const ItemNumber level = b.add(kThing, 1200, 800, 80);  // beside the ceiling, at its bottom
  EXPECT_FALSE(none(low_a, level));
  // The limit is the roof's bottom at 80: an item at 80 is separated, one at 79 is not.
  const ItemNumber below = b.add(kThing, 1200, 1200, 79);
  EXPECT_TRUE(none(low_a, below));
}

TEST_F(RoofBetween, ContainedItemsAreJudgedByTheirOutermostContainer) {
  const ItemNumber pack_up = b.add(kRoofsBag, 800, 800, 88);
  const ItemNumber pack_down = b.add(kRoofsBag, 800, 800, 0);
  // The packs share x and y and differ only in height, so the answers follow from the pack that
  // holds each thing.
  const ItemNumber in_up = b.put(pack_up, kThing);
  const ItemNumber in_down = b.put(pack_down, kThing);
  EXPECT_FALSE(none(low_a, in_up));
  EXPECT_TRUE(none(low_a, in_down));
  EXPECT_FALSE(none(in_down, in_up));
}

TEST_F(RoofBetween, MissingItemsAreNeverSeparated) {
  EXPECT_TRUE(none(low_a, 999));
  EXPECT_TRUE(none(999, low_a));
  // A live item at this place is separated from low_a, so the removal alone turns the answer to
  // true.
  const ItemNumber upstairs = b.add(kThing, 800, 800, 88);
  world::remove_item(b.world(), upstairs);
  EXPECT_TRUE(none(low_a, upstairs));
}

}  // namespace
