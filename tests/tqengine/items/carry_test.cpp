// How much the Avatar carries and may carry, and the weight check of moves
// that end with the Avatar.
#include "tqengine/src/items/carry.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/tqengine/items/carry_game.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using carrytest::carry_game;
using carrytest::kBackpack;
using carrytest::kBagShape;
using carrytest::kChestShape;
using carrytest::kCoinShape;
using carrytest::kStackShape;

// Coins (10 each) into the backpack (10 itself) until the Avatar carries
// `weight`, the last step made up by a stack of weight 1 a count.
void load(Game& g, std::uint32_t weight) {
  weight -= 10;
  while (weight >= 10) {
    carrytest::put(g, kBackpack, kCoinShape);
    weight -= 10;
  }
  // A quantity of family 2 weighs ceil(count / 10): count 10 * r weighs r.
  if (weight > 0)
    carrytest::put(g, kBackpack, kStackShape, static_cast<std::uint16_t>(weight * 10));
}

TEST(CarriedWeight, IsTheDirectContentsWithEverythingInsideAgainstFortyPerStrength) {
  Game g = carry_game(false);
  carrytest::put(g, kBackpack, kCoinShape);
  const ItemNumber bag = carrytest::put(g, kBackpack, kBagShape);
  carrytest::put(g, bag, kCoinShape);
  carrytest::put(g, kAvatar, kChestShape);  // a second direct content: 50
  EXPECT_EQ(items::carried_weight(g), (items::Burden{10 + 10 + 10 + 10 + 50, 400}));
  // Something lying near the Avatar is not carried.
  carrytest::lay(g, 700, kCoinShape, 4032, 4000);
  EXPECT_EQ(items::carried_weight(g).weight, 90u);
}

TEST(CarriedWeight, CapacityFallsBackToStrength15OnlyWithoutAStatsRecord) {
  struct Case {
    const char* name;
    std::size_t stats;
    std::uint8_t strength;
    std::uint32_t capacity;
  };
  const Case cases[] = {
      {"strength 10", 256, 10, 400},     {"strength 0", 256, 0, 0},
      {"strength 255", 256, 255, 10200}, {"only the Avatar's record", 2, 7, 280},
      {"one record", 1, 7, 600},         {"no records", 0, 7, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = carry_game(false);
    g.npc_stats[kAvatar].strength = c.strength;
    g.npc_stats.resize(c.stats);
    EXPECT_EQ(items::carried_weight(g).capacity, c.capacity);
  }
}

TEST(Burden, ShowsTheWeightRoundedUpAndTheCapacityDown) {
  struct Case {
    std::uint32_t weight;
    std::uint8_t strength;
    items::Burden shown;
  };
  const Case cases[] = {
      {90, 10, {9, 40}},   {95, 10, {10, 40}}, {400, 10, {40, 40}},
      {401, 10, {41, 40}}, {10, 0, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    Game g = carry_game(false);
    load(g, c.weight);
    g.npc_stats[kAvatar].strength = c.strength;
    ASSERT_EQ(items::carried_weight(g).weight, c.weight);
    EXPECT_EQ(items::burden(g), c.shown);
  }
}

class TooHeavy : public ::testing::Test {
 protected:
  TooHeavy() { load(g, 390); }  // 10 of 400 left
  Game g = carry_game(false);
};

TEST_F(TooHeavy, APickUpIntoTheAvatarsPossessionMayFillButNotPassTheCapacity) {
  const ItemNumber coin = carrytest::lay(g, 700, kCoinShape, 4032, 4000);    // 10: fits exactly
  const ItemNumber chest = carrytest::lay(g, 701, kChestShape, 4100, 4000);  // 50
  EXPECT_EQ(items::too_heavy(g, coin, kBackpack), std::nullopt);
  EXPECT_EQ(items::too_heavy(g, coin, kAvatar), std::nullopt);
  EXPECT_EQ(items::too_heavy(g, chest, kBackpack), items::kTooHeavy);
  EXPECT_EQ(items::too_heavy(g, chest, kAvatar), items::kTooHeavy);
  // A bag deep in the backpack counts as the Avatar's too.
  const ItemNumber bag = carrytest::put(g, kBackpack, kBagShape);  // now 400 carried
  const ItemNumber pouch = carrytest::put(g, bag, kBagShape);
  EXPECT_EQ(items::too_heavy(g, coin, pouch), items::kTooHeavy);
}

TEST_F(TooHeavy, WhatIsAlreadyCarriedOrGoesElsewhereIsNeverTooHeavy) {
  g.npc_stats[kAvatar].strength = 1;  // far over the capacity already
  const ItemNumber bag = carrytest::put(g, kBackpack, kBagShape);
  const ItemNumber coin = carrytest::put(g, kBackpack, kCoinShape);
  EXPECT_EQ(items::too_heavy(g, coin, bag), std::nullopt) << "within the backpack";
  EXPECT_EQ(items::too_heavy(g, kAvatar, kBackpack), std::nullopt) << "the Avatar itself";
  const ItemNumber chest = carrytest::lay(g, 701, kChestShape, 4100, 4000);
  const ItemNumber floor_coin = carrytest::lay(g, 702, kCoinShape, 4032, 4000);
  EXPECT_EQ(items::too_heavy(g, floor_coin, chest), std::nullopt) << "into a chest on the floor";
  EXPECT_EQ(items::too_heavy(g, coin, chest), std::nullopt) << "out of the backpack";
  // Held by an NPC in another way than in a container: already carried.
  const ItemNumber npc = carrytest::lay_npc(g, 9, 4100, 4100);
  const ItemNumber sword = carrytest::put(g, npc, kCoinShape);
  world::set_holder(g.world, *world::index_of(g.world, sword), {2, npc});
  EXPECT_EQ(items::too_heavy(g, sword, kBackpack), std::nullopt);
  EXPECT_EQ(items::too_heavy(g, floor_coin, kBackpack), items::kTooHeavy);
}

}  // namespace
