/*
 * Checks three questions about what an item stands on: the height of the ground below it, whether
 * there is ground after a sideways move, and which quarters of its footprint are supported at a
 * given point. An item's position is the high x and y corner and the bottom of its box, with 32
 * units per size step across and 8 upward. Many tests add one obstacle at a time and ask again, so
 * the order of the adds is part of the check. Tables whose rows would disturb each other build a
 * new world per row.
 */
#include "tqengine/src/world/ground.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint16_t kSolid = shapeflag::kSolid;
constexpr std::uint16_t kWalkable = shapeflag::kSurfaceB;

constexpr std::uint32_t kGroundThing = 1;  // 2 x 2 x 2, solid
constexpr std::uint32_t kFloor = 2;        // 4 x 4 x 1, walkable and solid
constexpr std::uint32_t kBlock = 3;        // 2 x 2 x 1, solid
constexpr std::uint32_t kBody = 4;         // 1 x 1 x 5, solid
constexpr std::uint32_t kWalkableBody = 5;
constexpr std::uint32_t kHalf = 6;   // 1 x 2 x 1, walkable and solid
constexpr std::uint32_t kLong = 7;   // 2 x 1 x 1, solid
constexpr std::uint32_t kEgg = 8;    // 4 x 4 x 1, walkable and solid, family 4
constexpr std::uint32_t kLedge = 9;  // 1 x 2 x 1, solid only

class Ground : public ::testing::Test {
 protected:
  Ground() {
    b.shape(kGroundThing, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    b.shape(kFloor, {.flags = kSolid | kWalkable, .x_size = 4, .y_size = 4, .z_size = 1});
    b.shape(kBlock, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 1});
    b.shape(kBody, {.flags = kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    b.shape(kWalkableBody, {.flags = kSolid | kWalkable, .x_size = 1, .y_size = 1, .z_size = 5});
    b.shape(kHalf, {.flags = kSolid | kWalkable, .x_size = 1, .y_size = 2, .z_size = 1});
    b.shape(kLong, {.flags = kSolid, .x_size = 2, .y_size = 1, .z_size = 1});
    b.shape(kEgg,
            {.flags = kSolid | kWalkable, .family = 4, .x_size = 4, .y_size = 4, .z_size = 1});
    b.shape(kLedge, {.flags = kSolid, .x_size = 1, .y_size = 2, .z_size = 1});
  }
  // The queries get a const World, so they can't change it; tests that hide or remove items go
  // through b.world().
  const World& w() { return b.world(); }
  // Asks as if item n stood at p. The item itself can stay far away, as p alone places the
  // footprint.
  std::uint8_t quarters(ItemNumber n, WorldPoint p, bool tolerant = false) {
    return collision::support_quarters(b.world(), b.data(), n, p, tolerant);
  }
  support::WorldBuilder b;
};

// --- ground_height -----------------------------------------------------------

TEST_F(Ground, HeightIsTheHighestStandableTopUpToAStepAbove) {
  const ItemNumber thing = b.add(kGroundThing, 100, 100, 8);      // x, y 36..100
  EXPECT_EQ(collision::ground_height(w(), thing), std::nullopt);  // not its own ground
  b.add(kFloor, 128, 128, 0);                                     // top 8
  EXPECT_EQ(collision::ground_height(w(), thing), 8);
  // The item's bottom is at 8 and a step is 16, so tops up to 24 count. This block ends at 17 + 8
  // = 25 and is ignored.
  b.add(kBlock, 90, 90, 17);  // top 25: one above a step
  EXPECT_EQ(collision::ground_height(w(), thing), 8);
  b.add(kBlock, 90, 90, 16);  // top 24: a step up
  EXPECT_EQ(collision::ground_height(w(), thing), 24);
  EXPECT_EQ(collision::ground_height(w(), 999), std::nullopt);
}

TEST_F(Ground, HeightCountsGroundFarBelowButNotAlongAnEdge) {
  const ItemNumber high = b.add(kGroundThing, 100, 100, 500);
  b.add(kFloor, 128, 128, 0);
  // Ground has no lower limit: the floor's top at 8 counts for an item whose bottom is at 500.
  EXPECT_EQ(collision::ground_height(w(), high), 8);
  // The floor ends at x 128, where this item begins. Sharing an edge is no overlap, so there is no
  // ground.
  const ItemNumber beside = b.add(kGroundThing, 192, 100, 8);  // x 128..192
  EXPECT_EQ(collision::ground_height(w(), beside), std::nullopt);
}

TEST_F(Ground, OnlyWalkableActorsAndLiveObstaclesAreGround) {
  struct Case {
    const char* what;
    std::uint32_t shape;
    bool npc;
    std::optional<std::int32_t> height;
  };
  // The body shapes are 5 * 8 = 40 high, which puts their tops right at the bottom of the thing.
  // The same solid shape is ground as an item but not as an NPC, unless it is walkable.
  const Case cases[] = {
      {"a body", kBody, true, std::nullopt},
      {"a walkable body", kWalkableBody, true, 40},
      {"a body shape that is no actor", kBody, false, 40},
      {"an egg", kEgg, false, std::nullopt},
  };
  for (const Case& c : cases) {
    support::WorldBuilder g;
    g.shape(kGroundThing, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    g.shape(kBody, {.flags = kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    g.shape(kWalkableBody, {.flags = kSolid | kWalkable, .x_size = 1, .y_size = 1, .z_size = 5});
    g.shape(kEgg, {.flags = kSolid | kWalkable, .family = 4, .x_size = 4, .y_size = 4});
    if (c.npc) {
      g.npc(7, c.shape, 90, 90, 0);
    } else {
      g.add(c.shape, 90, 90, c.shape == kEgg ? 40 : 0);
    }
    const ItemNumber thing = g.add(kGroundThing, 100, 100, 40);
    EXPECT_EQ(collision::ground_height(g.world(), thing), c.height) << c.what;
  }
}

TEST_F(Ground, RemovedAndOffMapItemsAreNoGround) {
  const ItemNumber thing = b.add(kGroundThing, 100, 100, 8);
  const ItemNumber floor = b.add(kFloor, 128, 128, 0);
  // Its top would be at 12, within a step and above the other floor's 8, so counting it by mistake
  // would change the answer.
  const ItemNumber hidden = b.add(kFloor, 128, 128, 4);
  world::set_off_map(b.world(), hidden, true);
  EXPECT_EQ(collision::ground_height(w(), thing), 8);
  world::remove_item(b.world(), floor);
  EXPECT_EQ(collision::ground_height(w(), thing), std::nullopt);
}

// --- ground_at_offset --------------------------------------------------------

TEST_F(Ground, OffsetFindsGroundUnderTheMovedFootprint) {
  const ItemNumber thing = b.add(kGroundThing, 100, 100, 8);
  b.add(kFloor, 128, 128, 0);   // x 0..128
  b.add(kBlock, 320, 100, 16);  // x 256..320, top 24
  b.add(kBlock, 520, 100, 17);  // x 456..520, top 25
  // The footprint starts as x 36..100 and moves along x only. At 60 it is 96..160 and still over
  // the floor, at 100 it is 136..200 in the gap, and at 400 it is 436..500 over the block that is
  // one unit too high.
  const auto at = [&](std::int32_t dx) { return collision::ground_at_offset(w(), thing, dx, 0); };
  EXPECT_TRUE(at(0));
  EXPECT_TRUE(at(60));
  EXPECT_FALSE(at(100));
  EXPECT_FALSE(at(92));  // x 128..192 only touches the floor's edge
  EXPECT_TRUE(at(200));  // onto the block a step up
  EXPECT_FALSE(at(400));
  EXPECT_FALSE(collision::ground_at_offset(w(), 999, 0, 0));
}

// --- support_quarters --------------------------------------------------------

TEST_F(Ground, QuartersAtOrBelowHeightZeroAllRestEvenForAMissingItem) {
  // A mask of 15 has all four quarter bits set. At height zero or below it is given without
  // needing the item, while at 1 a missing item has no support.
  EXPECT_EQ(quarters(999, {64, 64, 0}), 15);
  EXPECT_EQ(quarters(999, {64, 64, -5}), 15);
  EXPECT_EQ(quarters(999, {64, 64, 1}), 0);
}

TEST_F(Ground, QuartersFollowTheMidlinesOfTheFootprint) {
  const ItemNumber thing = b.add(kGroundThing, 3000, 3000, 8);  // 64 x 64, placed at p below
  struct Case {
    const char* what;
    std::uint32_t shape;
    std::int32_t x, y;
    std::uint8_t mask;
  };
  // The footprint is 64 x 64 with its midlines at 32. Bits 4 and 8 are the west quarters and bits
  // 1 and 2 the east ones, so support under the west half gives 12. The ledge covers the same half
  // at the right height but isn't walkable, and the last row only touches the edge.
  const Case cases[] = {
      {"west half (x 0..32)", kHalf, 32, 64, 12},
      {"east half (x 32..64)", kHalf, 64, 64, 3},
      {"whole footprint", kFloor, 100, 100, 15},
      {"solid but not walkable", kLedge, 32, 64, 0},
      {"along the east edge (x 64..96)", kHalf, 96, 64, 0},
  };
  for (const Case& c : cases) {
    support::WorldBuilder g;
    g.shape(kGroundThing, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
    g.shape(kFloor, {.flags = kSolid | kWalkable, .x_size = 4, .y_size = 4, .z_size = 1});
    g.shape(kHalf, {.flags = kSolid | kWalkable, .x_size = 1, .y_size = 2, .z_size = 1});
    g.shape(kLedge, {.flags = kSolid, .x_size = 1, .y_size = 2, .z_size = 1});
    g.add(c.shape, c.x, c.y, 0);
    const ItemNumber n = g.add(kGroundThing, 3000, 3000, 8);
    EXPECT_EQ(collision::support_quarters(g.world(), g.data(), n, {64, 64, 8}, false), c.mask)
        << c.what;
  }
  // Nothing lies under the point in the fixture's own world, so no quarter rests.
  EXPECT_EQ(quarters(thing, {64, 64, 8}), 0);
}

TEST_F(Ground, QuarterMidlinesRoundTowardMinusInfinity) {
  // Footprint x -33..31: the sum -2 gives midlines -1 and 0, so a support
  // from x -1 lies wholly on the east side.
  b.add(kHalf, 31, 64, 0);  // x -1..31
  const ItemNumber thing = b.add(kGroundThing, 3000, 3000, 8);
  // A mask of 3 has no west bit, although the support begins left of x 0.
  EXPECT_EQ(quarters(thing, {31, 64, 8}), 3);
}

TEST_F(Ground, TolerantQuartersNeedSomethingExactlyAtHeight) {
  b.add(kHalf, 64, 64, 0);  // east half, top 8
  const ItemNumber thing = b.add(kGroundThing, 3000, 3000, 8);
  // A support 5 below is near enough for the tolerant mode, but it counts only once some other
  // support lies exactly at the asked height.
  EXPECT_EQ(quarters(thing, {64, 64, 13}, true), 0);  // 5 below, nothing at 13
  EXPECT_EQ(quarters(thing, {64, 64, 13}, false), 0);
  b.add(kHalf, 32, 64, 5);  // west half, top 13
  EXPECT_EQ(quarters(thing, {64, 64, 13}, false), 12);
  // The west half now lies exactly at 13, which lets the east half at 8 count as well: 12 and 3
  // make 15.
  EXPECT_EQ(quarters(thing, {64, 64, 13}, true), 15);
  // The west top is only 5 below 18, but nothing lies exactly at 18, so that half doesn't count
  // either.
  EXPECT_EQ(quarters(thing, {64, 64, 18}, true), 0);  // 10 below: out of reach
}

TEST_F(Ground, MirroredItemTurnsItsFootprint) {
  b.add(kHalf, 32, 64, 0);  // x 0..32, y 0..64
  const ItemNumber straight = b.add(kLong, 3000, 3000, 8);
  StoredItem s = b.item(straight).stored;
  s.x = 3500;
  // Mirroring swaps the x and y sizes, so the 64 x 32 footprint becomes 32 x 64.
  s.flags = itemflag::kMirrored;
  const ItemNumber turned = b.add(s);
  // The midline in x is 0 and the support starts there, so only the east quarters rest. Turned,
  // the footprint covers the same area as the support and all four do.
  EXPECT_EQ(quarters(straight, {32, 64, 8}), 3);  // x -32..32, y 32..64
  EXPECT_EQ(quarters(turned, {32, 64, 8}), 15);   // x 0..32, y 0..64
}

}  // namespace
