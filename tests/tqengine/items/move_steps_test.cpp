// The bookkeeping around a player's move of an item: the snapshot before,
// the touches, falls, events and ownership after, and the Avatar turning
// toward where the item went.
#include "tqengine/src/items/move_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/tqengine/items/carry_game.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using namespace carrytest;

// Runs the bookkeeping in the order a move needs: before_move records the old place, what touched
// the item and what rested on it; the test then moves the item itself with place_in_world or
// put_into; after_move compares that snapshot with the new place. Its effects are read from the
// item's flags, the list of moving items and the processes started by scripts. A snapshot taken
// after the move would have lost the old neighbours, so the order matters. The facing tests at the
// end need no snapshot, but do need an action state for the Avatar.
constexpr ItemNumber kMoveStepsChest = 700;  // 4036..4100 x 3936..4000 x 0..32

// The item must exist; the result of find is not checked.
std::uint16_t flags_of(const Game& g, ItemNumber n) {
  return world::find(g.world, n)->stored.flags;
}

// The chest's top is at z 32. The item at x 4132 covers 4100..4132 and shares just the line x =
// 4100 with it, which is not resting. The one at z 31 starts below the top, so it counts as
// touching instead. The last covers 4036..4068 x 3936..3968, flush with the chest's corner, and
// does rest on it.
TEST(BeforeMove, ListsOnlyWhatRestsOnTheTopWithinTheFootprint) {
  Game g = carry_game(false);
  lay(g, kMoveStepsChest, kChestShape, 4100, 4000);
  const ItemNumber bottle = lay(g, 701, kCoinShape, 4080, 3980, 32);
  const ItemNumber edge = lay(g, 702, kCoinShape, 4132, 3980, 32);    // beside the top, on its edge
  const ItemNumber sunk = lay(g, 703, kCoinShape, 4080, 3950, 31);    // reaches into it
  const ItemNumber corner = lay(g, 704, kCoinShape, 4068, 3968, 32);  // its corner on the top
  const MoveSnapshot s = items::before_move(g, kMoveStepsChest);
  EXPECT_EQ(s.resting, (std::vector<ItemNumber>{bottle, corner}));
  EXPECT_TRUE(s.was_in_world);
  EXPECT_EQ(s.old_position, (WorldPoint{4100, 4000, 0}));
  EXPECT_NE(std::find(s.touching.begin(), s.touching.end(), sunk), s.touching.end());
  (void)edge;
}

TEST(BeforeMove, AContainedItemHasNoRestingListAndAGoneOneNothing) {
  Game g = carry_game(false);
  const ItemNumber coin = put(g, kBackpack, kCoinShape);
  const MoveSnapshot s = items::before_move(g, coin);
  EXPECT_FALSE(s.was_in_world);
  EXPECT_TRUE(s.resting.empty());
  EXPECT_TRUE(s.touching.empty());
  // For a number that does not exist the snapshot equals a default one, so callers get empty lists
  // and no old position to work from.
  EXPECT_EQ(items::before_move(g, 999), MoveSnapshot{});
}

TEST(AfterMove, ClearsTheSequenceFlagsOnly) {
  Game g = carry_game(false);
  // Two of these four bits, 0x0002 and 0x0080, must go; 0x1000 and 0x0040 must come through the
  // move unchanged.
  const ItemNumber coin = lay(g, 701, kCoinShape, 4100, 4000, 0, 0x0002 | 0x0080 | 0x1000 | 0x0040);
  const MoveSnapshot s = items::before_move(g, coin);
  world::place_in_world(g.world, *g.world_data, coin, 4120, 4000, 0);
  items::after_move(g, coin, s);
  EXPECT_EQ(flags_of(g, coin), 0x1000 | 0x0040);
}

TEST(AfterMove, StrikesWhatItNowTouchesWithAForceFromTheQuarteredDistance) {
  struct Case {
    const char* name;
    std::int32_t dx, dy, dz;
    std::uint16_t force;
  };
  // Quarters of x and y round down: -3 gives -1 and -5 gives -2.
  const Case cases[] = {
      {"3 back along x", -3, 0, 0, 1},
      {"5 back along x", -5, 0, 0, 2},
      {"4 on along x", 4, 0, 0, 1},
      {"x and y", -4, 8, 0, 2},
      {"6 up, not quartered", 0, 0, 6, 6},
      {"from across the whole range, held at the top", 2'000'000'000, 0, 0, 0xFFFF},
      {"everything", 40, -40, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = carry_game(true);
    // The start is the destination minus the case's distance, so every case ends at (4100, 4000,
    // 6) and differs only in the way travelled.
    const ItemNumber coin = lay(g, 701, kCoinShape, 4100 - c.dx, 4000 - c.dy, 6 - c.dz);
    const MoveSnapshot s = items::before_move(g, coin);
    // Laid after the snapshot, so that the chest is missing from its touching list and counts as
    // newly touched. For the short moves the old place would overlap the chest already.
    lay(g, kMoveStepsChest, kChestShape, 4120, 4000);  // the coin's new place reaches into it
    world::place_in_world(g.world, *g.world_data, coin, 4100, 4000, 6);
    items::after_move(g, coin, s);
    // Both sides hear of the strike with the same force: the chest gets event 6 and the coin event
    // 5.
    EXPECT_EQ(started(g, 6), (std::vector<Started>{{kMoveStepsChest, 6, c.force}}));
    EXPECT_EQ(started(g, 5), (std::vector<Started>{{coin, 5, c.force}}));
    const std::vector<Started> moved = started(g, items::kJustMovedEvent);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].item, coin);
  }
}

TEST(AfterMove, AMoveOutOfAContainerStrikesWithNoForceAndReleasesWhatItLeft) {
  Game g = carry_game(true);
  lay(g, kMoveStepsChest, kChestShape, 4120, 4000);
  const ItemNumber coin = put(g, kBackpack, kCoinShape);
  MoveSnapshot s = items::before_move(g, coin);
  world::place_in_world(g.world, *g.world_data, coin, 4100, 4000, 6);
  items::after_move(g, coin, s);
  // A contained item has no old place in the world to measure from, so the force is 0. The chest
  // is struck all the same, because the snapshot's touching list was empty.
  EXPECT_EQ(started(g, 6), (std::vector<Started>{{kMoveStepsChest, 6, 0}}));

  // Then away from the chest: the chest and the coin are released.
  g.scripts->machine.processes.clear();
  s = items::before_move(g, coin);
  // At x 4300 the coin covers 4268..4300, clear of the chest, which ends at 4120.
  world::place_in_world(g.world, *g.world_data, coin, 4300, 4000, 0);
  items::after_move(g, coin, s);
  const std::vector<Started> released = started(g, items::kReleaseEvent);
  ASSERT_EQ(released.size(), 2u);
  // The item left behind is released first, the moved one second.
  EXPECT_EQ(released[0].item, kMoveStepsChest);
  EXPECT_EQ(released[1].item, coin);
  EXPECT_EQ(started(g, items::kJustMovedEvent).size(), 1u);
}

TEST(AfterMove, WhatRestedOnTheMovedItemFallsUnlessItMayNot) {
  struct Case {
    const char* name;
    std::uint32_t shape;
    std::uint16_t flags;
    bool falls;
  };
  const Case cases[] = {
      {"a bottle", kCoinShape, 0, true},
      {"a bottle that never falls", kCoinShape, items::kNeverFalls, false},
      {"a fixed shape", kFixedShape, 0, false},
      {"a weightless shape", kWeightless, 0, false},
      {"a shape without information", kNoInfoShape, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = carry_game(false);
    lay(g, kMoveStepsChest, kChestShape, 4100, 4000);
    const ItemNumber top = lay(g, 701, c.shape, 4080, 3980, 32, c.flags);
    const MoveSnapshot s = items::before_move(g, kMoveStepsChest);
    // The resting list takes in all five kinds, even the shape past the table; whether one may
    // fall is decided in after_move.
    ASSERT_EQ(s.resting, std::vector<ItemNumber>{top});
    // Taking the chest into the backpack leaves the item on top at z 32 with nothing beneath it.
    contents::put_into(g.world, *g.world_data, kMoveStepsChest, kBackpack, 10, 10);
    items::after_move(g, kMoveStepsChest, s);
    const MovingItem* flying = game::moving_items::find(g.moving_items, top);
    ASSERT_EQ(flying != nullptr, c.falls);
    if (flying != nullptr) {
      // No speed on any axis: the item starts from rest and gravity alone brings it down.
      EXPECT_EQ(flying->vx, 0);
      EXPECT_EQ(flying->vy, 0);
      EXPECT_EQ(flying->vz, 0);
      EXPECT_EQ(flying->gravity, items::kMoveGravity);
      EXPECT_TRUE(flying->pids.empty());
    }
  }
}

TEST(AfterMove, MarksWhatEndsInTheAvatarsPossessionWithEverythingInside) {
  Game g = carry_game(false);
  const ItemNumber bag = lay(g, 701, kBagShape, 4032, 4032);
  const ItemNumber coin = put(g, bag, kCoinShape);
  const ItemNumber chest = lay(g, kMoveStepsChest, kChestShape, 4100, 4000);
  const ItemNumber other = lay(g, 702, kCoinShape, 4032, 3968);

  // Going into a container is not enough for the mark; the chain of holders has to lead to the
  // Avatar, and this chest stands on the floor.
  MoveSnapshot s = items::before_move(g, other);
  contents::put_into(g.world, *g.world_data, other, chest, 5, 5);
  items::after_move(g, other, s);
  EXPECT_EQ(flags_of(g, other) & itemflag::kOwned, 0) << "a chest on the floor is not the Avatar's";

  s = items::before_move(g, bag);
  contents::put_into(g.world, *g.world_data, bag, kBackpack, 5, 5);
  items::after_move(g, bag, s);
  EXPECT_NE(flags_of(g, bag) & itemflag::kOwned, 0);
  // The coin was not moved itself. It changes possession with the bag around it, so the mark has
  // to reach the contents as well.
  EXPECT_NE(flags_of(g, coin) & itemflag::kOwned, 0);
}

TEST(FacingToward, TakesTheNearestOfEightDirections) {
  struct Case {
    std::int64_t dx, dy;
    std::uint64_t dir;
  };
  // Facing 0 is toward -y, 2 toward +x, 4 toward +y and 6 toward -x, with the odd numbers between
  // them. The borders are not symmetrical: 21 to 10 is still diagonal when x is the longer side,
  // but already straight when y is. Very short distances do not follow the ratio: (-1, 0) gives 1,
  // although (-10, 0) gives 6.
  const Case cases[] = {
      {0, -10, 0},   {10, 0, 2},    {0, 10, 4},    {-10, 0, 6},   // the axes
      {10, 10, 3},   {10, -10, 1},  {-10, -10, 7}, {-10, 10, 5},  // the diagonals
      {22, 10, 2},   {21, 10, 3},   {10, 21, 4},   {10, 20, 3},   // where they meet
      {-22, -10, 6}, {-21, -10, 7}, {-10, -20, 7}, {3, -1, 1},
      {1, -2, 1},    {-1, 0, 1},    {1, 0, 1},     {-1, -1, 7},  // a step of 1 is diagonal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    EXPECT_EQ(items::facing_toward(c.dx, c.dy), c.dir);
  }
}

class FaceTarget : public ::testing::Test {
 protected:
  FaceTarget() { g.avatar = AvatarState{}; }
  Game g = carry_game(false);
  // The Avatar's footprint centre is (3984, 3984).
};

TEST_F(FaceTarget, TurnsAnIdleAvatarTowardAPointOrAnItemsCentre) {
  items::face_target(g, WorldPoint{4300, 3984, 0});
  EXPECT_EQ(g.avatar->facing, 2u);
  // The chest's centre (4068, 3968) lies along +x too; the coin's (3984,
  // 4484) along +y.
  lay(g, kMoveStepsChest, kChestShape, 4100, 4000);
  const ItemNumber coin = lay(g, 701, kCoinShape, 4000, 4500);
  // From the Avatar's centre the chest's is (84, -16) away, well within facing 2.
  items::face_target(g, kMoveStepsChest);
  EXPECT_EQ(g.avatar->facing, 2u);
  items::face_target(g, coin);
  EXPECT_EQ(g.avatar->facing, 4u);
  // Neither call has a direction to offer, one for a distance of zero and one for an item that
  // does not exist, so the facing 4 from the coin must remain.
  items::face_target(g, WorldPoint{3984, 3984, 0});  // its own centre
  items::face_target(g, ItemNumber{999});
  EXPECT_EQ(g.avatar->facing, 4u);
}

// Each hindrance is set alone and cleared before the next, so any one that failed to hold the
// Avatar would leave facing 6 for the shared check. The call after the last is cleared shows that
// the target itself does cause a turn.
TEST_F(FaceTarget, ABusyBlockingOrHangingAvatarKeepsItsFacing) {
  const WorldPoint west{3000, 3984, 0};
  g.avatar->queue.push_back({});
  items::face_target(g, west);
  g.avatar->queue.clear();
  g.avatar->step_motion_active = 1;
  items::face_target(g, west);
  g.avatar->step_motion_active = 0;
  g.avatar->blocking = 1;
  items::face_target(g, west);
  g.avatar->blocking = 0;
  g.avatar->hanging = 1;
  items::face_target(g, west);
  EXPECT_EQ(g.avatar->facing, 0u);
  g.avatar->hanging = 0;
  items::face_target(g, west);
  EXPECT_EQ(g.avatar->facing, 6u);
  g.avatar.reset();
  items::face_target(g, west);  // no action state: nothing to turn
}

}  // namespace
