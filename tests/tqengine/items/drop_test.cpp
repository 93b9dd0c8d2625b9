// Letting an item go: set down within arm's length, thrown farther away,
// put into a container; the refusals of each, and the take and theft
// notice in front of a drop.
#include "tqengine/src/items/drop.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/tqengine/items/carry_game.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/items/take.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using namespace carrytest;

// Builds small worlds with carry_game and checks what becomes of an item let go at a point in the
// world or over a container. The distance from the Avatar's box picks the branch for a world
// point: within arm's length the spot itself must take the item, beyond it a flight must reach the
// spot. A container has to be near, able to hold the item and have room for it. The tests read the
// verdict from check_drop and drop_checked, then call drop_to and look at the item's holder, the
// moving list and the Avatar's facing. The last group goes through move_to, where a take and its
// theft notice come before the drop.
constexpr ItemNumber kChest = 700;

// For a world target x, y and z are map coordinates; z 0 is the top of the floor that carry_game
// lays.
DropTarget at(std::int32_t x, std::int32_t y, std::int32_t z = 0) {
  return {.kind = drop_kind::kWorld, .x = x, .y = y, .z = z};
}
// Here x and y are a position in the container's window, not on the map; they end up as the item's
// stored x and y.
DropTarget into(ItemNumber c, std::int32_t x = 0, std::int32_t y = 0) {
  return {.kind = drop_kind::kContainer, .container = c, .x = x, .y = y};
}

// The number must exist, since the result of find is dereferenced unchecked.
const Item& item(const Game& g, ItemNumber n) { return *world::find(g.world, n); }

// The gaps are not added up: (4100, 4150, 30) is 100 off on x and 150 off on y, so its distance is
// 150. Below the low side the gap counts from that side, 3968 - 3807 = 161, and above the head
// from the top, 281 - 80 = 201. A point on the box's edge has distance 0.
TEST(BoxDistance, IsTheLargestGapToTheAvatarsBoxOnAnyAxis) {
  struct Case {
    WorldPoint p;
    std::int64_t distance;
  };
  // The Avatar's box: 3968..4000 x 3968..4000 x 0..80.
  const Case cases[] = {
      {{3980, 3990, 20}, 0},    {{4000, 3968, 40}, 0},   {{4160, 3990, 0}, 160},
      {{3807, 3990, 0}, 161},   {{3990, 4100, 0}, 100},  {{3990, 3990, -5}, 5},
      {{3990, 3990, 281}, 201}, {{4100, 4150, 30}, 150},
  };
  const Game g = carry_game(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.p.z);
    EXPECT_EQ(items::box_distance(g, c.p), c.distance);
    EXPECT_EQ(items::near_avatar(g, c.p), c.distance <= items::kArmLength);
  }
  // Without an Avatar there is no distance at all, and near_avatar answers false instead of taking
  // the missing value for 0.
  Game gone = carry_game(false);
  world::remove_item(gone.world, kAvatar);
  EXPECT_EQ(items::box_distance(gone, {4000, 4000, 0}), std::nullopt);
  EXPECT_FALSE(items::near_avatar(gone, {4000, 4000, 0}));
}

TEST(DropInTheWorld, At160BeyondTheBoxEdgeItIsSetDownAndAt161Thrown) {
  Game g = carry_game(false);
  // The facing is kept in the Avatar's action state, so one has to exist before the turn can be
  // seen below.
  g.avatar = AvatarState{};
  const ItemNumber coin = put(g, kBackpack, kCoinShape);
  // The box ends at x 4000, so 4160 is exactly 160 away and still within reach; one unit more
  // turns the same drop into a throw.
  EXPECT_EQ(items::drop_checked(g, coin, at(4160, 3990)), DropOutcome::kPut);
  EXPECT_EQ(items::drop_checked(g, coin, at(4161, 3990)), DropOutcome::kThrown);

  EXPECT_EQ(items::drop_to(g, coin, at(4160, 3990)), std::nullopt);
  const Item& down = item(g, coin);
  EXPECT_EQ(down.holder.kind, holder::kWorld);
  EXPECT_EQ((WorldPoint{down.stored.x, down.stored.y, down.stored.z}), (WorldPoint{4160, 3990, 0}));
  EXPECT_EQ(g.avatar->facing, 2u) << "turned toward the coin";
  EXPECT_FALSE(game::moving_items::contains(g.moving_items, coin));

  const ItemNumber other = put(g, kBackpack, kCoinShape);
  EXPECT_EQ(items::drop_to(g, other, at(4161, 3990)), std::nullopt);
  EXPECT_TRUE(game::moving_items::contains(g.moving_items, other));
  EXPECT_EQ(item(g, other).holder.kind, holder::kWorld) << "placed where the throw starts";
}

// The three points are at most 120 from the Avatar's box, so each is judged as a place to set the
// coin down and none as a throw. At z 20 nothing lies beneath the coin; at (4090, 4100) its box
// 4058..4090 x 4068..4100 cuts into the wall; at z -4 it cuts into the floor, which spans -8..0.
TEST(DropInTheWorld, NearbyWithNothingToStandOnOrNoRoomItWontFit) {
  Game g = carry_game(false);
  const ItemNumber coin = put(g, kBackpack, kCoinShape);
  lay(g, 701, kWallShape, 4100, 4300);  // 4068..4100 x 4044..4300, 320 high
  const struct {
    const char* name;
    DropTarget target;
  } cases[] = {
      {"in the air", at(4120, 3990, 20)},
      {"in the wall", at(4090, 4100, 0)},
      {"under the floor", at(4120, 3990, -4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(items::check_drop(g, coin, c.target), items::kWontFit);
    EXPECT_EQ(items::drop_to(g, coin, c.target), items::kWontFit);
    // A refused drop must leave the item where it was, still in the backpack.
    EXPECT_EQ(item(g, coin).holder.parent, kBackpack);
    EXPECT_EQ(items::drop_checked(g, coin, c.target), DropOutcome::kRefused);
  }
  // For an item that does not exist the answer depends on the distance: near the Avatar it is
  // kWontFit, at a far point kGone, as the next test shows.
  EXPECT_EQ(items::check_drop(g, 999, at(4120, 3990)), items::kWontFit);
  // The same point in the air, out of arm's length, is a throw.
  EXPECT_EQ(items::check_drop(g, coin, at(4400, 3990, 20)), std::nullopt);
}

TEST(DropInTheWorld, AFarPointTheFlightCannotReachWontGoThereAndNothingMoves) {
  Game g = carry_game(false);
  const ItemNumber coin = put(g, kBackpack, kCoinShape);
  // Asked once before the wall stands, so that the refusal below can only come from the wall.
  EXPECT_EQ(items::check_drop(g, coin, at(4400, 3990)), std::nullopt) << "open floor";
  lay(g, 701, kWallShape, 4300, 4200);  // across the way, 320 high
  const DropTarget behind = at(4400, 3990);
  EXPECT_EQ(items::check_drop(g, coin, behind), items::kWontGoThere);
  EXPECT_EQ(items::drop_to(g, coin, behind), items::kWontGoThere);
  EXPECT_EQ(item(g, coin).holder.parent, kBackpack);
  EXPECT_FALSE(game::moving_items::contains(g.moving_items, coin));
  EXPECT_EQ(items::check_drop(g, coin, at(4000, 20000)), items::kWontGoThere) << "out of range";
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  // On y the gap is 3968 + 2147483647 = 2147487615, more than 32 bits with a sign can hold. It
  // must not wrap round into a small distance and pass for a point within reach.
  EXPECT_EQ(items::check_drop(g, coin, at(kTop, -kTop, kTop)), items::kWontGoThere);
  EXPECT_EQ(items::check_drop(g, 999, at(4400, 3990)), items::kGone);
  // A throw that starts inside a wall.
  lay(g, 702, kWallShape, 4040, 4200);  // 4008..4040: where a throw along +x starts
  // The target at x 4200 lies short of the first wall, which begins at 4268, so it is the new wall
  // at the start of the flight that refuses this throw.
  EXPECT_EQ(items::check_drop(g, coin, at(4200, 3990)), items::kWontGoThere);
}

// The point is only 120 from where the Avatar stood. With the Avatar gone near_avatar is false, so
// the far branch is taken, and that has nobody to throw from.
TEST(DropInTheWorld, WithoutAnAvatarEveryPointIsAThrowThatCannotStart) {
  Game g = carry_game(false);
  const ItemNumber coin = lay(g, 701, kCoinShape, 4100, 4000);
  world::remove_item(g.world, kAvatar);
  EXPECT_EQ(items::check_drop(g, coin, at(4120, 4000)), items::kWontGoThere);
  EXPECT_EQ(items::drop_checked(g, coin, at(4120, 4000)), DropOutcome::kRefused);
}

// The chest covers 4036..4100 on x, 36 from the Avatar's box, so reach is no reason for a refusal
// unless a case names another container.
class DropIntoContainer : public ::testing::Test {
 protected:
  DropIntoContainer() { lay(g, kChest, kChestShape, 4100, 4000); }
  void fill(ItemNumber c, int coins) {
    for (int i = 0; i < coins; ++i) put(g, c, kCoinShape);
  }
  Game g = carry_game(false);
};

TEST_F(DropIntoContainer, RefusesWhatCannotGoInThere) {
  const ItemNumber bag = put(g, kBackpack, kBagShape);
  const ItemNumber pouch = put(g, bag, kBagShape);
  const ItemNumber coin = put(g, kBackpack, kCoinShape);
  const ItemNumber npc_chest = 9;  // an actor of a container shape
  StoredItem s = support::stored_at(kChestShape, 4100, 3900);
  // The npc word makes this an actor although its shape is a container's. It stands within reach,
  // so the refusal comes from what it is, not from where it is.
  s.npc = npc_chest;
  support::lay(g, g.world, npc_chest, s);
  lay_npc(g, 10, 4200, 4000);
  const ItemNumber far_chest = lay(g, 701, kChestShape, 5000, 4000);
  // Putting a bag into itself or into a pouch inside it would close the chain of holders into a
  // ring. The far chest, 936 away, is refused outright: distance turns a drop on the map into a
  // throw, but not a drop into a container.
  const struct {
    const char* name;
    ItemNumber item;
    ItemNumber container;
    items::Message message;
  } cases[] = {
      {"a coin into the chest", coin, kChest, std::nullopt},
      {"a gone container", coin, 999, items::kGone},
      {"onto a coin", bag, coin, items::kWontGoIn},
      {"onto an actor of a container shape", coin, npc_chest, items::kWontGoIn},
      {"a bag into itself", bag, bag, items::kWontGoIn},
      {"a bag into a pouch inside it", bag, pouch, items::kWontGoIn},
      {"an NPC into the chest", 10, kChest, items::kWontGoIn},
      {"a chest out of reach", coin, far_chest, items::kCantReach},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(items::check_drop(g, c.item, into(c.container)), c.message);
    EXPECT_EQ(items::drop_checked(g, c.item, into(c.container)),
              c.message ? DropOutcome::kRefused : DropOutcome::kPut);
  }
}

TEST_F(DropIntoContainer, RoomCountsWhatTheItemHoldsUnlessItIsAStack) {
  // The chest has room 10; a coin has volume 1, a stack of n volume n.
  const struct {
    const char* name;
    int coins_in_chest;
    int coins_in_bag;     // -1: a lone coin is dropped instead of the bag
    std::uint16_t stack;  // not 0: a stack of this count is dropped
    items::Message message;
  } cases[] = {
      {"a lone coin into a full chest", 10, -1, 0, std::nullopt},
      {"an empty bag into a full chest", 10, 0, 0, std::nullopt},
      {"a bag whose contents fit exactly", 8, 2, 0, std::nullopt},
      {"a bag whose contents do not fit", 9, 2, 0, items::kNoRoom},
      {"anything into an overfull chest", 11, -1, 0, items::kNoRoom},
      {"a stack of 1 into a full chest", 10, -1, 1, std::nullopt},
      {"a stack of 2 that fits", 8, -1, 2, std::nullopt},
      {"a stack of 2 that does not", 9, -1, 2, items::kNoRoom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case fills a chest in a game of its own; in a shared one the coins of earlier cases
    // would add up.
    Game fresh = carry_game(false);
    const ItemNumber chest = lay(fresh, kChest, kChestShape, 4100, 4000);
    for (int i = 0; i < c.coins_in_chest; ++i) put(fresh, chest, kCoinShape);
    ItemNumber n = 0;
    if (c.stack != 0) {
      // The stack's count travels in the quality word.
      n = put(fresh, kBackpack, kStackShape, c.stack);
    } else if (c.coins_in_bag < 0) {
      n = put(fresh, kBackpack, kCoinShape);
    } else {
      n = put(fresh, kBackpack, kBagShape);
      for (int i = 0; i < c.coins_in_bag; ++i) put(fresh, n, kCoinShape);
    }
    EXPECT_EQ(items::check_drop(fresh, n, into(chest)), c.message);
  }
}

TEST_F(DropIntoContainer, AFloorItemIntoTheBackpackMayBeTooHeavy) {
  // Capacity is forty per strength, so it is 0 here, while the backpack itself weighs 10. Still,
  // the chest on the floor accepts the coin, and a coin already carried may move on into the bag:
  // neither adds to the burden.
  g.npc_stats[kAvatar].strength = 0;  // carries 10 of capacity 0 already
  const ItemNumber coin = lay(g, 701, kCoinShape, 4032, 4000);
  EXPECT_EQ(items::check_drop(g, coin, into(kBackpack)), items::kTooHeavy);
  EXPECT_EQ(items::check_drop(g, coin, into(kChest)), std::nullopt);
  const ItemNumber bag = put(g, kBackpack, kBagShape);
  const ItemNumber carried = put(g, kBackpack, kCoinShape);
  EXPECT_EQ(items::check_drop(g, carried, into(bag)), std::nullopt);
}

TEST_F(DropIntoContainer, PutsItAtTheWindowPositionAndTheAvatarDoesNotTurn) {
  g.avatar = AvatarState{};
  // The coin's centre lies diagonally from the Avatar's, (32, 32) away, which would be facing 3.
  // Starting from 4 makes a turn toward it visible.
  g.avatar->facing = 4;
  const ItemNumber coin = lay(g, 701, kCoinShape, 4032, 4032, 0, 0x0080);
  EXPECT_EQ(items::drop_to(g, coin, into(kBackpack, 20, 30)), std::nullopt);
  const Item& in = item(g, coin);
  EXPECT_EQ(in.holder, (ItemHolder{holder::kContainer, kBackpack}));
  EXPECT_EQ(in.stored.x, 20);
  EXPECT_EQ(in.stored.y, 30);
  // One comparison checks two things: bit 0x0080 is cleared by the move and the owned mark is set.
  EXPECT_EQ(in.stored.flags & (0x0080 | itemflag::kOwned), itemflag::kOwned);
  EXPECT_EQ(g.avatar->facing, 4u);
}

class MoveTo : public ::testing::Test {
 protected:
  // The NPC is the witness: its class has the theft event, so a noticed theft shows up as a
  // process on item 12 with the stolen item's number as last argument.
  MoveTo() { lay_npc(g, 12, 4300, 4000); }
  Game g = carry_game(true);
};

TEST_F(MoveTo, TheTheftIsNoticedBeforeTheDropIsRefused) {
  const ItemNumber coin = lay(g, 701, kCoinShape, 4032, 4000);
  const ItemNumber far_chest = lay(g, 702, kChestShape, 5000, 4000);
  // The take is allowed and the NPC told before the target is looked at, so the notice stays even
  // though the coin never leaves the floor.
  EXPECT_EQ(items::move_to(g, coin, into(far_chest)), items::kCantReach);
  EXPECT_EQ(started(g), (std::vector<Started>{{12, items::kStoleEvent, coin}}));
  EXPECT_EQ(item(g, coin).holder.kind, holder::kWorld);
}

TEST_F(MoveTo, ARefusedTakeTellsNobodyAndAnAllowedMoveIsCarriedOut) {
  const ItemNumber fixed = lay(g, 701, kFixedShape, 4032, 4000);
  // A take that is refused ends the move before the theft notice, so no process may have started
  // by the check below.
  EXPECT_EQ(items::move_to(g, fixed, into(kBackpack)), items::kCantMove);
  EXPECT_EQ(items::move_to(g, 999, into(kBackpack)), items::kGone);
  EXPECT_TRUE(started(g).empty());

  const ItemNumber coin = lay(g, 702, kCoinShape, 4032, 4000);
  EXPECT_EQ(items::move_to(g, coin, into(kBackpack, 5, 5)), std::nullopt);
  EXPECT_EQ(item(g, coin).holder.parent, kBackpack);
  EXPECT_EQ(started(g, items::kStoleEvent).size(), 1u);
  // Now the Avatar's: dropping it and taking it again is no theft.
  g.scripts->machine.processes.clear();
  EXPECT_EQ(items::move_to(g, coin, at(4100, 3990)), std::nullopt);
  // The coin is taken from the floor with the same NPC standing there, so lying in the open is not
  // by itself what makes a take a theft.
  EXPECT_EQ(items::move_to(g, coin, into(kBackpack)), std::nullopt);
  EXPECT_TRUE(started(g, items::kStoleEvent).empty());
}

}  // namespace
