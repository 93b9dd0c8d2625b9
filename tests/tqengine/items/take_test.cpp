// Taking an item: what may be taken at all, and the theft notice that
// living NPCs near the Avatar get.
#include "tqengine/src/items/take.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqengine/items/carry_game.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using carrytest::carry_game;
using carrytest::kBackpack;
using carrytest::Started;
using namespace carrytest;

// Movability is judged ahead of reach: the fixed shape at x 4400 answers kCantMove, while the coin
// at the same place answers kCantReach.
TEST(CheckTake, RefusesWhatIsGoneFixedOrOutOfReach) {
  struct Case {
    const char* name;
    std::uint32_t shape;
    // Goes into the stored record's npc field. A coin shape with 9 here is refused, so a nonzero
    // word marks an actor whatever its shape.
    std::uint16_t npc_word;
    std::int32_t x;
    items::Message message;
  };
  const Case cases[] = {
      {"a coin at hand", kCoinShape, 0, 4100, std::nullopt},
      {"an egg of family 4", kEggShape, 0, 4100, items::kCantMove},
      {"an egg of family 3", kEgg3Shape, 0, 4100, items::kCantMove},
      {"an egg of family 7", kEgg7Shape, 0, 4100, items::kCantMove},
      {"an egg of family 8", kEgg8Shape, 0, 4100, items::kCantMove},
      {"a fixed shape", kFixedShape, 0, 4100, items::kCantMove},
      {"a weightless shape", kWeightless, 0, 4100, items::kCantMove},
      {"a shape without information", kNoInfoShape, 0, 4100, items::kCantMove},
      {"an actor's body", kCoinShape, 9, 4100, items::kCantMove},
      {"a coin out of reach", kCoinShape, 0, 4400, items::kCantReach},
      {"a fixed shape out of reach", kFixedShape, 0, 4400, items::kCantMove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case keeps number 700 free and the cases independent of their order.
    Game g = carry_game(false);
    StoredItem s = support::stored_at(c.shape, c.x, 4000);
    s.npc = c.npc_word;
    const ItemNumber n = support::lay(g, g.world, 700, s);
    EXPECT_EQ(items::check_take(g, n), c.message);
  }
}

TEST(CheckTake, AVanishedItemIsGoneAndCarriedOnesAreAtHand) {
  Game g = carry_game(false);
  EXPECT_EQ(items::check_take(g, 700), items::kGone);
  const ItemNumber coin = carrytest::put(g, kBackpack, kCoinShape);
  // The bearer goes far off, yet the coin inside its backpack stays at hand: what the Avatar
  // carries skips the distance test.
  world::place_in_world(g.world, *g.world_data, kAvatar, 60000, 60000, 0);
  EXPECT_EQ(items::check_take(g, coin), std::nullopt);
  world::remove_item(g.world, coin);
  EXPECT_EQ(items::check_take(g, coin), items::kGone);
}

// Two living NPCs stand near an unowned coin. Members are built before the constructor body runs,
// so the game is ready when the NPCs are laid.
class TheftNotice : public ::testing::Test {
 protected:
  TheftNotice() {
    // Record order, which the search keeps: 12 before 11.
    lay_npc(g, 12, 4300, 4000);
    lay_npc(g, 11, 4000, 4600);
  }
  Game g = carry_game(true);
  // Must stay declared after g, because its initializer lays the coin into that game.
  ItemNumber coin = carrytest::lay(g, 700, kCoinShape, 4032, 4000);
};

TEST_F(TheftNotice, EveryLivingNpcWithinReachOfTheSearchGetsTheItemsNumber) {
  lay_npc(g, 13, 4700, 4000);  // past 640, by its footprint too
  items::note_taken(g, coin);
  // Comparing whole vectors pins the order, the number of events and the coin's number as the last
  // argument; 13 must be absent.
  EXPECT_EQ(started(g),
            (std::vector<Started>{{12, items::kStoleEvent, coin}, {11, items::kStoleEvent, coin}}));
}

// Each possible witness fails for a reason of its own, so one that slipped through would make the
// list non-empty.
TEST_F(TheftNotice, TheDeadTheHiddenTheAvatarAndNonNpcNumbersSeeNothing) {
  g.npc_stats[12].dead = true;
  world::set_off_map(g.world, 11, true);
  // An item numbered above 255 with the actor's shape and an npc word.
  StoredItem s = support::stored_at(kActorShape, 4100, 4100);
  s.npc = 14;
  support::lay(g, g.world, 701, s);
  lay_npc(g, 14, 4100, 4200);
  // Records 0 to 13 stay, so 12 keeps its dead mark while 14 falls past the end.
  g.npc_stats.resize(14);  // 14 has no stats record
  items::note_taken(g, coin);
  EXPECT_TRUE(started(g).empty());
}

// An owned item, an item in the backpack and a number without an item are tried in turn before the
// one check that nothing started.
TEST_F(TheftNotice, WhatIsOrWasTheAvatarsIsNoTheft) {
  const ItemNumber owned = carrytest::lay(g, 701, kCoinShape, 4032, 3900, 0, itemflag::kOwned);
  items::note_taken(g, owned);
  const ItemNumber carried = carrytest::put(g, kBackpack, kCoinShape);
  items::note_taken(g, carried);
  items::note_taken(g, 999);
  EXPECT_TRUE(started(g).empty());
  // A coin in a chest on the floor is a theft all the same.
  const ItemNumber chest = carrytest::lay(g, 702, kChestShape, 4100, 3900);
  const ItemNumber inside = carrytest::put(g, chest, kCoinShape);
  items::note_taken(g, inside);
  // Nothing had started until now, so these two events are one for each NPC of the fixture.
  EXPECT_EQ(started(g).size(), 2u);
}

TEST_F(TheftNotice, WithoutScriptsOrAnAvatarNobodyIsTold) {
  Game quiet = carry_game(false);
  lay_npc(quiet, 12, 4300, 4000);
  items::note_taken(quiet, carrytest::lay(quiet, 700, kCoinShape, 4032, 4000));  // no crash
  // The fixture's two witnesses are still there, so the silence comes from the missing Avatar.
  world::remove_item(g.world, kAvatar);
  items::note_taken(g, coin);
  EXPECT_TRUE(started(g).empty());
}

}  // namespace
