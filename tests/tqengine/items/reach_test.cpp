// The reach rule: items are judged where their outermost container lies,
// and whatever the Avatar carries is always at hand.
#include "tqengine/src/items/reach.hpp"

#include <gtest/gtest.h>

#include "tests/tqengine/items/item_game.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using itemtest::item_game;
using itemtest::kAvatarX;
using itemtest::kAvatarY;
using itemtest::kChestShape;
using itemtest::kCoinShape;

// Returns the new coin's number, so calls nest into chains such as put_coin(g, put_coin(g,
// chest)). The tests use coins as containers too: what matters to them is who holds whom, not the
// shape.
ItemNumber put_coin(Game& g, ItemNumber into) {
  return support::put(g, g.world, into, support::stored_at(kCoinShape, 0, 0));
}

// Lays the chest under a number the caller picks, so each Game needs a fresh number per chest.
// With on_map false the chest has a position but is off the map.
ItemNumber lay_chest(Game& g, ItemNumber n, std::int32_t x, std::int32_t y, std::int32_t z = 0,
                     bool on_map = true) {
  return support::lay(g, g.world, n, support::stored_at(kChestShape, x, y, z), on_map);
}

TEST(Reach, WhatTheAvatarCarriesIsAtHandAtAnyDistance) {
  Game g = item_game(false);
  const ItemNumber backpack = put_coin(g, kAvatar);
  const ItemNumber bag = put_coin(g, backpack);
  // Three links up to the Avatar, so the answer has to come from the outermost holder and not from
  // the bag that directly holds the coin.
  const ItemNumber coin = put_coin(g, bag);
  // Take the Avatar far from where anything else could be measured.
  world::place_in_world(g.world, *g.world_data, kAvatar, 60000, 60000, 100);
  EXPECT_TRUE(items::can_reach(g, coin));
  EXPECT_TRUE(items::within_reach(g, coin, 0, 0));
  // Once removed, the number finds no item, so having been carried a moment ago no longer helps.
  world::remove_item(g.world, coin);
  EXPECT_FALSE(items::can_reach(g, coin));
  EXPECT_FALSE(items::within_reach(g, coin, 0, 0));
}

TEST(Reach, AnItemInAChestIsJudgedByTheChest) {
  Game g = item_game(false);
  const ItemNumber near_chest = lay_chest(g, 300, kAvatarX + 96, kAvatarY);
  const ItemNumber far_chest = lay_chest(g, 301, kAvatarX + 400, kAvatarY);
  // This coin lies in another coin that lies in the chest, so judging by the direct holder alone
  // would not get as far as the chest.
  const ItemNumber near_coin = put_coin(g, put_coin(g, near_chest));
  const ItemNumber far_coin = put_coin(g, far_chest);
  EXPECT_TRUE(items::can_reach(g, near_coin));
  EXPECT_FALSE(items::can_reach(g, far_coin));
  // The far chest is 400 away in x and level with the Avatar. The limit is inclusive: 399 refuses
  // and 400 accepts, even with a height limit of 0.
  EXPECT_FALSE(items::within_reach(g, far_coin, 399, 0));
  EXPECT_TRUE(items::within_reach(g, far_coin, 400, 0));
}

TEST(Reach, ASolidItemBetweenBlocksTheReachButNotTheWindowDistance) {
  Game g = item_game(false);
  const ItemNumber chest = lay_chest(g, 300, kAvatarX + 100, kAvatarY);
  const ItemNumber coin = put_coin(g, chest);
  // Asserted before the wall exists, so the refusal further down can only come from the wall and
  // not from the distance.
  ASSERT_TRUE(items::can_reach(g, coin));
  support::lay(g, g.world, 301,
               support::stored_at(itemtest::kWallShape, kAvatarX + 32, kAvatarY + 128));
  EXPECT_FALSE(items::can_reach(g, coin));
  EXPECT_TRUE(items::within_reach(g, coin, 1024, 256));
}

TEST(Reach, AnOffMapHolderHidesItsContents) {
  Game g = item_game(false);
  // Only 64 away, well inside the limits used below, so being off the map is the sole reason for
  // the refusals.
  const ItemNumber chest = lay_chest(g, 300, kAvatarX + 64, kAvatarY, 0, false);
  const ItemNumber coin = put_coin(g, chest);
  EXPECT_FALSE(items::can_reach(g, coin));
  EXPECT_FALSE(items::within_reach(g, coin, 1024, 256));
  EXPECT_FALSE(items::can_reach(g, chest));
}

TEST(Reach, MissingItemsAndAMissingAvatarAreOutOfReach) {
  Game g = item_game(false);
  const ItemNumber chest = lay_chest(g, 300, kAvatarX + 64, kAvatarY);
  EXPECT_FALSE(items::can_reach(g, 999));
  EXPECT_FALSE(items::within_reach(g, 999, 1024, 256));
  EXPECT_TRUE(items::can_reach(g, kAvatar));
  // The chest stays where it was, 64 away. Without an Avatar there is no position to measure from,
  // and even the Avatar's own number is refused.
  world::remove_item(g.world, kAvatar);
  EXPECT_FALSE(items::can_reach(g, chest));
  EXPECT_FALSE(items::within_reach(g, chest, 1024, 256));
  EXPECT_FALSE(items::can_reach(g, kAvatar));
  EXPECT_FALSE(items::within_reach(g, kAvatar, 1024, 256));
}

TEST(WithinReach, ComparesTheLargerHorizontalDistanceAndTheHeight) {
  struct Case {
    std::int32_t dx, dy, dz;
    bool within;
  };
  const Case cases[] = {
      {1024, 1024, -256, true},   // at both limits
      {-1024, -1024, 256, true},  // the other side
      {1025, 0, 0, false},        // x alone decides
      {0, -1025, 0, false},       // y alone decides
      {0, 0, -257, false},        // too far below
      {0, 0, 257, false},         // too far above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.dz);
    Game g = item_game(false);
    // The Avatar is raised to 300 so that the lowest chest, at 300 - 257 = 43, still lies above
    // zero.
    world::place_in_world(g.world, *g.world_data, kAvatar, kAvatarX, kAvatarY, 300);
    const ItemNumber chest = lay_chest(g, 300, kAvatarX + c.dx, kAvatarY + c.dy, 300 + c.dz);
    EXPECT_EQ(items::within_reach(g, put_coin(g, chest), 1024, 256), c.within);
  }
}

TEST(WithinReach, PositionsAtTheEndsOfTheRangeDoNotOverflow) {
  Game g = item_game(false);
  world::place_in_world(g.world, *g.world_data, kAvatar, INT32_MIN, INT32_MIN, INT32_MIN);
  const ItemNumber chest = lay_chest(g, 300, INT32_MAX, INT32_MAX, INT32_MAX);
  // The true distance is 4294967295, beyond even the largest limit that can be passed. Subtracting
  // in 32 bits would wrap to -1, a distance of 1, and wrongly accept the chest.
  EXPECT_FALSE(items::within_reach(g, chest, INT32_MAX, INT32_MAX));
}

TEST(OutermostHolder, AChainDeeperThan64IsCutAtTheLastStep) {
  // The item 64 links below the Avatar is carried; one more link and the
  // walk stops at a bag inside a bag, which lies off the map.
  Game g = item_game(false);
  // The index equals the depth: chain[0] is the Avatar, chain[64] needs 64 steps to get up to it
  // and chain[65] needs 65.
  std::vector<ItemNumber> chain{kAvatar};
  for (int depth = 1; depth <= 65; ++depth) chain.push_back(put_coin(g, chain.back()));
  EXPECT_TRUE(items::can_reach(g, chain[64]));
  EXPECT_TRUE(items::within_reach(g, chain[64], 0, 0));
  EXPECT_FALSE(items::can_reach(g, chain[65]));
  EXPECT_FALSE(items::within_reach(g, chain[65], 1024, 256));
}

}  // namespace
