// Stacks: which items stack, whole stacks merged up to 666, parts moved onto
// a stack or dropped as a new stack, and that neither a refused nor a
// partial move uses up an item number.
#include "tqengine/src/items/stacks.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqengine/items/stack_game.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/items/wear.hpp"

namespace {

using namespace stacktest;

// In the tests that move coins, kA is usually the stack being dropped or split and kB the one it
// goes onto. The numbers are chosen by hand and must stay clear of 200, which stack_game gives to
// the floor.
constexpr ItemNumber kA = 300;
constexpr ItemNumber kB = 301;
constexpr ItemNumber kChestItem = 310;

// One pair of shapes and frames with the expected answer; the text in what names the row when a
// check fails.
struct StackCase {
  const char* what;
  std::uint32_t shape_a;
  std::uint32_t frame_a;
  std::uint32_t shape_b;
  std::uint32_t frame_b;
  bool stacks;
};

// Both items get the same count, 5, so the answer can depend only on shape and frame. Family 2
// ignores the frame, while family 9 wants equal frames, or for shapes 395 and 398 two frames from
// the same range.
TEST(CanStack, FollowsFamilyShapeAndFrameRanges) {
  const StackCase cases[] = {
      {"family 2, any frames", kCoin, 0, kCoin, 7, true},
      {"family 9, equal frames", kGem, 3, kGem, 3, true},
      {"family 9, other frames", kGem, 3, kGem, 4, false},
      {"range 6-7 of shape 395", kReagent, 6, kReagent, 7, true},
      {"frame 8 of shape 395 lies in no range", kReagent, 7, kReagent, 8, false},
      {"range 0-5 of shape 395", kReagent, 3, kReagent, 5, true},
      {"two frames outside every range, unequal", kReagent, 8, kReagent, 9, false},
      {"ranges 0-1 and 2-5 of shape 398", kPotion, 1, kPotion, 2, false},
      {"range 18-20 of shape 398", kPotion, 18, kPotion, 20, true},
      {"two shapes", kCoin, 0, kGem, 0, false},
      {"not a quantity", kBrick, 0, kBrick, 0, false},
      {"a shape past the table", 900, 0, 900, 0, false},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = stack_game(false);
    lay_near(g, kA, c.shape_a, 5, 0, c.frame_a);
    lay_near(g, kB, c.shape_b, 5, 32, c.frame_b);
    EXPECT_EQ(items::can_stack(g, kA, kB), c.stacks);
    // Asked the other way round as well, because the rule must not depend on which stack is
    // dropped.
    EXPECT_EQ(items::can_stack(g, kB, kA), c.stacks);
  }
}

TEST(CanStack, NeedsTwoItemsThatExist) {
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 5);
  // An item matches itself in shape and frame, yet must be refused: a stack cannot be merged into
  // itself.
  EXPECT_FALSE(items::can_stack(g, kA, kA));
  EXPECT_FALSE(items::can_stack(g, kA, 999));
  EXPECT_FALSE(items::can_stack(g, 999, kA));
}

// The gem fails because a single unit has nothing to split. The brick fails although its quality
// is 5, since for a shape that is no quantity that number is not a count.
TEST(CanSplit, OnlyAQuantityOfTwoOrMore) {
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 2);
  lay_near(g, kB, kGem, 1, 32);
  lay_near(g, 302, kBrick, 5, 64);
  EXPECT_TRUE(items::can_split(g, kA));
  EXPECT_FALSE(items::can_split(g, kB));
  EXPECT_FALSE(items::can_split(g, 302));
  EXPECT_FALSE(items::can_split(g, 999));
}

// The volume is worked out from a shape and a count alone, so no stack has to be laid. Bag and
// brick are asked with 50 to show that the count does not multiply their volume, and shape 900,
// past the table, takes no room.
TEST(StackVolume, FollowsTheFamilyRule) {
  Game g = stack_game(false);
  EXPECT_EQ(items::stack_volume(g, kCoin, 91), 10u);  // 910 / 100 rounded up
  EXPECT_EQ(items::stack_volume(g, kCoin, 90), 9u);
  EXPECT_EQ(items::stack_volume(g, kGem, 11), 2u);    // 11 / 10 rounded up
  EXPECT_EQ(items::stack_volume(g, kBag, 50), 1u);    // a container's byte of 0 counts 1
  EXPECT_EQ(items::stack_volume(g, kBrick, 50), 2u);  // anything else its byte
  EXPECT_EQ(items::stack_volume(g, 900, 50), 0u);
}

TEST(MergeStack, FiveHundredOntoFourHundredLeavesTheRestWhereItWas) {
  Game g = stack_game(true);
  lay_near(g, kA, kCoin, 500);
  lay_near(g, kB, kCoin, 400, 32);
  // An empty message means success, even when only part of the stack went across: 500 + 400 = 900,
  // of which 666 stay in the target and 234 remain.
  EXPECT_EQ(items::stack_onto(g, kA, kB), std::nullopt);
  EXPECT_EQ(count_of(g, kB), 666);
  EXPECT_EQ(count_of(g, kA), 234);
  EXPECT_EQ(world::find(g.world, kA)->stored.x, kNearX);
  // Both stacks survive, so both get their combine event, the dropped one first.
  EXPECT_EQ(process_items(g), (std::vector<std::uint16_t>{kA, kB}));
}

TEST(MergeStack, TwoHundredOntoFourHundredRemovesTheDroppedStackAndReleasesItsNeighbours) {
  Game g = stack_game(true);
  // The brick is one cell high, so the coins laid at z 8 rest on top of it. Removing them must
  // release the brick.
  lay_near(g, 302, kBrick);  // under the dropped stack
  StoredItem dropped = support::stored_at(kCoin, kNearX, kNearY, 8);
  dropped.quality = 200;
  support::lay(g, g.world, kA, dropped);
  lay_near(g, kB, kCoin, 400, 64);
  EXPECT_EQ(items::stack_onto(g, kA, kB), std::nullopt);
  EXPECT_EQ(world::find(g.world, kA), nullptr);
  EXPECT_EQ(count_of(g, kB), 600);
  // The brick's release comes before the target's combine. The dropped stack is gone and gets no
  // event of its own.
  EXPECT_EQ(process_items(g), (std::vector<std::uint16_t>{302, kB}));
}

TEST(MergeStack, CountsFromFilesAreSummedWithoutWrapping) {
  // In 16 bits 65535 + 10 would wrap to 9: the target would shrink and the
  // dropped stack vanish.
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 65535);
  lay_near(g, kB, kCoin, 10, 32);
  EXPECT_EQ(items::merge_stack(g, kA, kB), std::nullopt);
  EXPECT_EQ(count_of(g, kB), 666);
  // The sum is 65545 and the rest 64879, which fits the 16-bit count again.
  EXPECT_EQ(count_of(g, kA), 65535 + 10 - 666);
}

// A chest beside the Avatar holding 91 coins (volume 10) and a boot
// (volume 8): 18 of its 20 used.
Game game_with_chest() {
  Game g = stack_game(true);
  lay_near(g, kChestItem, kChest);
  // The coins go in before the boots because coins_in_chest takes the first child to be the coins.
  put_in(g, kChestItem, kCoin, 91);
  put_in(g, kChestItem, kBoots);
  return g;
}

// Holds only for a Game from game_with_chest: with an empty chest there would be no first child to
// read.
ItemNumber coins_in_chest(const Game& g) { return contents::children(g.world, kChestItem)[0]; }

TEST(MergeStack, IntoAContainerOnlyTheGrowthOfTheStackNeedsRoom) {
  struct Case {
    std::uint16_t dropped;
    items::Message expected;
  };
  // 91 + 9 = 100 is still 10 units; 91 + 29 = 120 is 12 and fits the 20;
  // 91 + 30 = 121 is 13 and does not.
  const Case cases[] = {{9, std::nullopt}, {29, std::nullopt}, {30, items::kNoRoom}};
  // Together with the boots' 8, the grown stack uses 20 of 20 for 29 coins and 21 for 30. Counted
  // as a separate stack, 29 coins would take 3 units on top of 18 and be refused, so that row
  // shows that only the growth from 10 to 12 is charged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    Game g = game_with_chest();
    lay_near(g, kA, kCoin, c.dropped, 64);
    const ItemNumber coins = coins_in_chest(g);
    EXPECT_EQ(items::stack_onto(g, kA, coins), c.expected);
    // Either everything happens or nothing: a refusal keeps the target at 91 and the dropped stack
    // alive, while success adds the full count and removes the dropped item.
    EXPECT_EQ(count_of(g, coins), c.expected ? 91 : 91 + c.dropped);
    EXPECT_EQ(world::find(g.world, kA) != nullptr, c.expected.has_value());
  }
}

// Each row names the refusal it wants, and the loop uses that message to pick the matching target.
// A new row therefore needs its own branch below, or target stays 0 and the count is read from an
// item that does not exist.
TEST(MergeStack, RefusesAndChangesNothing) {
  struct Case {
    const char* what;
    items::Message expected;
  };
  const Case cases[] = {
      {"a stack of another shape", items::kDontGoTogether},
      {"a stack out of reach", items::kCantReach},
      {"too heavy for the backpack", items::kTooHeavy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = stack_game(false);
    lay_near(g, kA, kCoin, 400, 64);
    ItemNumber target = 0;
    if (c.expected == items::kDontGoTogether) target = lay_near(g, kB, kGem, 5, 32);
    if (c.expected == items::kCantReach) {
      target = support::lay(g, g.world, kB, support::stored_at(kCoin, kAvatarX + 2000, kAvatarY));
    }
    if (c.expected == items::kTooHeavy) {
      // The 400 coins weigh 80 at 2 per ten, so with the 11 already carried they come to 91, over
      // the limit of 80.
      g.npc_stats[kAvatar].strength = 2;  // may carry 80: the bag (10) and 4 coins (1)
      target = put_in(g, put_in(g, kAvatar, kBag), kCoin, 4);
    }
    // The three targets start with different counts, so the count is read before the attempt
    // instead of being written into the checks.
    const std::uint16_t before = count_of(g, target);
    EXPECT_EQ(items::stack_onto(g, kA, target), c.expected);
    EXPECT_EQ(count_of(g, kA), 400);
    EXPECT_EQ(count_of(g, target), before);
  }
}

TEST(MergeStack, AStackInTheBackpackBecomesTheAvatars) {
  Game g = stack_game(false);
  const ItemNumber coins = put_in(g, put_in(g, kAvatar, kBag), kCoin, 4);
  lay_near(g, kA, kCoin, 10, 64);
  EXPECT_EQ(items::stack_onto(g, kA, coins), std::nullopt);
  EXPECT_EQ(count_of(g, coins), 14);
  // The coins were put into the bag without any flags passed, so the merge is expected to mark the
  // target as owned, not just raise its count.
  EXPECT_NE(world::find(g.world, coins)->stored.flags & itemflag::kOwned, 0);
}

// split_off only makes the new stack. It leaves the source's count alone, which is why 91 is still
// there after 5 were split off; lowering it is a separate step.
TEST(SplitOff, InsideAChestTheNewStackStaysInTheChest) {
  Game g = game_with_chest();
  const ItemNumber coins = coins_in_chest(g);
  const auto part = items::split_off(g, coins, 5);
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(holder_of(g, *part), (ItemHolder{holder::kContainer, kChestItem}));
  EXPECT_EQ(count_of(g, *part), 5);
  EXPECT_EQ(count_of(g, coins), 91);
}

TEST(SplitOff, FromTheWorldTheNewStackLiesOffTheMapUnderTheNextFreeNumber) {
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 50);
  StoredItem s = world::find(g.world, kA)->stored;
  // Sets flags that must not be passed on along with those that must. The new stack has to end up
  // with exactly kSplitFlags, so the open window, for one, stays with the source.
  s.flags = itemflag::kWindowOpen | 0x1000 | 0x0001 | items::kSplitFlags;
  world::set_record_of(g.world, *g.world_data, kA, s);
  const auto part = items::split_off(g, kA, 7);
  // The floor and kA were laid under chosen numbers, so the first number handed out is still free
  // for the part.
  ASSERT_EQ(part, std::optional<ItemNumber>{kFirstItemNumber});
  const Item& made = *world::find(g.world, *part);
  EXPECT_EQ(made.holder.kind, holder::kWorld);
  // The part belongs to the World but is off the map until something gives it a place.
  EXPECT_NE(made.off_map, 0);
  EXPECT_EQ(made.stored.flags, items::kSplitFlags);
  EXPECT_EQ(made.stored.quality, 7);
  EXPECT_EQ(made.stored.shape, kCoin);
}

TEST(MovePart, MovesWhatFitsUnder666) {
  struct Case {
    std::uint16_t target;
    std::uint16_t moved;
    std::uint16_t target_after;
    // What remains in the source, which starts with 100 in every row. With 600 in the target only
    // 66 of the 90 fit, leaving 34. A target of 700, already over the limit, takes nothing and is
    // not cut down to 666.
    std::uint16_t left;
  };
  const Case cases[] = {
      {400, 50, 450, 50}, {600, 90, 666, 34}, {666, 50, 666, 100}, {700, 50, 700, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Game g = stack_game(true);
    lay_near(g, kA, kCoin, 100);
    lay_near(g, kB, kCoin, c.target, 32);
    EXPECT_EQ(items::move_part(g, kA, c.moved, kB), std::nullopt);
    EXPECT_EQ(count_of(g, kB), c.target_after);
    EXPECT_EQ(count_of(g, kA), c.left);
    // Nothing moved, nothing combined.
    const std::vector<std::uint16_t> combined{kA, kB};
    // A source still at 100 means nothing moved; then the call succeeds without a message and no
    // combine event may start.
    EXPECT_EQ(process_items(g), c.left != 100 ? combined : std::vector<std::uint16_t>());
  }
}

TEST(MovePart, TheWholeCountMergesTheStack) {
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 100);
  lay_near(g, kB, kCoin, 10, 32);
  // Asking for 150 of 100 is no error: it counts as the whole stack, so the source disappears and
  // the target gets 100, not 150.
  EXPECT_EQ(items::move_part(g, kA, 150, kB), std::nullopt);
  EXPECT_EQ(world::find(g.world, kA), nullptr);
  EXPECT_EQ(count_of(g, kB), 110);
}

TEST(MovePart, WeighsOnlyTheUnitsMoved) {
  // Strength 2 carries 80: the bag (10) and 10 coins (2) leave 68, room for
  // 340 more coins at 2 a ten.
  struct Case {
    std::uint16_t moved;
    items::Message expected;
  };
  // 340 coins weigh 68 and bring the load to exactly 80, which is still allowed; one more goes
  // over. The whole stack of 600 would weigh 120, so weighing it instead of the part would refuse
  // both rows.
  const Case cases[] = {{340, std::nullopt}, {341, items::kTooHeavy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    Game g = stack_game(false);
    g.npc_stats[kAvatar].strength = 2;
    const ItemNumber coins = put_in(g, put_in(g, kAvatar, kBag), kCoin, 10);
    lay_near(g, kA, kCoin, 600, 64);
    EXPECT_EQ(items::move_part(g, kA, c.moved, coins), c.expected);
    EXPECT_EQ(count_of(g, coins), c.expected ? 10 : 10 + c.moved);
    EXPECT_EQ(count_of(g, kA), c.expected ? 600 : 600 - c.moved);
  }
}

TEST(MovePart, RefusesWhatDoesNotStackOrIsGone) {
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 100);
  lay_near(g, kB, kGem, 10, 32);
  EXPECT_EQ(items::move_part(g, kA, 5, kB), items::kDontGoTogether);
  // A source that no longer exists gets its own message, different from the one for stacks that do
  // not match.
  EXPECT_EQ(items::move_part(g, 999, 5, kB), items::kGone);
  EXPECT_EQ(count_of(g, kA), 100);
}

// The World's free numbers as the next new item would find them.
struct Numbers {
  // The number the next new item will get. Later tests look up the freshly made part under it, so
  // it must be read before the drop.
  ItemNumber next;
  std::uint32_t given;
  // Compares both fields, so a number taken and not returned shows up even if only one of them
  // changed.
  bool operator==(const Numbers&) const = default;
};
Numbers numbers_of(const Game& g) { return {g.world.next_number(), g.world.number_map().given()}; }

TEST(PartialMoves, AThousandUseUpNoItemNumber) {
  // Strength 2 carries 80: the bag (10) and 5 coins (1) leave room for 345
  // more coins.
  Game g = stack_game(false);
  g.npc_stats[kAvatar].strength = 2;
  const ItemNumber coins = put_in(g, put_in(g, kAvatar, kBag), kCoin, 5);
  lay_near(g, kA, kCoin, 666, 64);
  // A chest whose ten bricks fill its room.
  lay_near(g, kChestItem, kChest, 0, -64);
  for (int i = 0; i < 10; ++i) put_in(g, kChestItem, kBrick);
  const DropTarget chest{drop_kind::kContainer, kChestItem, 5, 5, 0};
  // Read after all items are in place, so that only the moves in the loop can make a difference.
  const Numbers before = numbers_of(g);
  for (int i = 0; i < 1000; ++i) {
    // 400 coins are more than the 345 there is room for, so this is refused in every round.
    EXPECT_EQ(items::move_part(g, kA, 400, coins), items::kTooHeavy);
    // One coin goes over and the next call brings it back, so each round starts from 666 and 5
    // again. The order matters: kA is full at 666 and could take no coin before giving one away.
    EXPECT_EQ(items::move_part(g, kA, 1, coins), std::nullopt);
    EXPECT_EQ(items::move_part(g, coins, 1, kA), std::nullopt);
    // Two coins need one unit of volume and the chest has none left, so the refusal must not leave
    // a new stack or a used number behind.
    EXPECT_EQ(items::drop_part(g, kA, 2, chest), items::kNoRoom);
  }
  EXPECT_EQ(numbers_of(g), before);
  EXPECT_EQ(count_of(g, kA), 666);
  EXPECT_EQ(count_of(g, coins), 5);
}

TEST(DropPart, IntoAContainerMakesANewStackThere) {
  Game g = stack_game(true);
  lay_near(g, kA, kCoin, 100);
  lay_near(g, kChestItem, kChest, 0, 64);
  EXPECT_EQ(items::drop_part(g, kA, 30, DropTarget{drop_kind::kContainer, kChestItem, 7, 9, 0}),
            std::nullopt);
  const auto inside = contents::children(g.world, kChestItem);
  ASSERT_EQ(inside.size(), 1u);
  const Item& part = *world::find(g.world, inside[0]);
  EXPECT_EQ(part.stored.quality, 30);
  EXPECT_EQ(part.stored.x, 7);
  EXPECT_EQ(part.stored.y, 9);
  EXPECT_EQ(count_of(g, kA), 70);
  // Nothing merged here, yet the stack and the new part both get the combine event, the source
  // first.
  EXPECT_EQ(process_items(g), (std::vector<std::uint16_t>{kA, inside[0]}));
}

TEST(DropPart, OnTheFloorNearbyIsSetDown) {
  Game g = stack_game(false);
  // The facing checked at the end is kept in the Avatar's state, so there has to be one.
  g.avatar = AvatarState{};
  lay_near(g, kA, kCoin, 100);
  const Numbers before = numbers_of(g);
  EXPECT_EQ(items::drop_part(g, kA, 40, DropTarget{drop_kind::kWorld, 0, kNearX + 64, kNearY, 0}),
            std::nullopt);
  const Item& part = *world::find(g.world, before.next);
  EXPECT_EQ(part.stored.quality, 40);
  EXPECT_EQ(part.stored.x, kNearX + 64);
  EXPECT_EQ(part.off_map, 0);
  EXPECT_EQ(count_of(g, kA), 60);
  // The part lies 128 from the Avatar along x at the same y; 2 is the facing for that direction.
  EXPECT_EQ(g.avatar->facing, 2u) << "turned toward the part";
}

TEST(DropPart, FartherThanArmsLengthThePartIsThrown) {
  Game g = stack_game(false);
  const ItemNumber coins = put_in(g, put_in(g, kAvatar, kBag), kCoin, 100);
  const Numbers before = numbers_of(g);
  EXPECT_EQ(
      items::drop_part(g, coins, 40, DropTarget{drop_kind::kWorld, 0, kAvatarX + 200, kAvatarY, 0}),
      std::nullopt);
  // At 200 from the Avatar the part is in flight instead of set down. Both counts are already
  // final at this point: the part has its 40 and the stack in the bag is down to 60.
  EXPECT_TRUE(game::moving_items::contains(g.moving_items, before.next));
  EXPECT_EQ(holder_of(g, before.next).kind, holder::kWorld);
  EXPECT_EQ(count_of(g, before.next), 40);
  EXPECT_EQ(count_of(g, coins), 60);
}

TEST(DropPart, FartherThanArmsLengthOnlyThePartIsWeighedForTheThrow) {
  // 600 shots weigh 120 tens: thrown whole they leave the Avatar's hands at
  // the slowest speed and reach nothing; 5 of them weigh 1 and fly as far
  // as the coins do.
  struct Case {
    std::uint16_t count;
    items::Message expected;
  };
  // 600 is the whole stack, so the second row also covers a throw in which no new stack needs to
  // be made.
  const Case cases[] = {{5, std::nullopt}, {600, items::kWontGoThere}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Game g = stack_game(false);
    const ItemNumber shots = put_in(g, put_in(g, kAvatar, kBag), kShot, 600);
    const Numbers before = numbers_of(g);
    EXPECT_EQ(items::drop_part(g, shots, c.count,
                               DropTarget{drop_kind::kWorld, 0, kAvatarX + 200, kAvatarY, 0}),
              c.expected);
    // A refused throw leaves the shots in the bag uncut and no number used.
    if (c.expected) {
      EXPECT_EQ(numbers_of(g), before);
      EXPECT_EQ(count_of(g, shots), 600);
      continue;
    }
    EXPECT_TRUE(game::moving_items::contains(g.moving_items, before.next));
    // Only the row with 5 gets this far, which is why the counts can be written as plain numbers:
    // 600 - 5 = 595.
    EXPECT_EQ(count_of(g, before.next), 5);
    EXPECT_EQ(count_of(g, shots), 595);
  }
}

TEST(DropPart, ARefusalLeavesTheStackWholeAndMakesNothing) {
  Game g = stack_game(false);
  StoredItem stack = support::stored_at(kCoin, kNearX, kNearY, 0, 0x1000 | itemflag::kMirrored);
  stack.quality = 100;
  // The link and the flags are given values other than the defaults, so that a refusal that
  // disturbed them would show.
  stack.link = 7;
  support::lay(g, g.world, kA, stack);
  const Numbers before = numbers_of(g);
  // In the air nearby: nothing to stand on.
  EXPECT_EQ(items::drop_part(g, kA, 40, DropTarget{drop_kind::kWorld, 0, kNearX + 64, kNearY, 40}),
            items::kWontFit);
  // Compares the complete record with the one laid, not just the count.
  EXPECT_EQ(world::find(g.world, kA)->stored, stack);
  EXPECT_EQ(world::find(g.world, kA)->off_map, 0);
  EXPECT_EQ(numbers_of(g), before);
}

TEST(DropPart, TheStackStillLiesWhereThePartWouldLand) {
  Game g = stack_game(false);
  lay_near(g, kA, kIngot, 100);
  const Numbers before = numbers_of(g);
  const DropTarget own_place{drop_kind::kWorld, 0, kNearX, kNearY, 0};
  // 60 ingots would stay behind on this spot, and being solid they block the part. The stack must
  // not be taken off the map for the test of the place, or the part would seem to fit.
  EXPECT_EQ(items::drop_part(g, kA, 40, own_place), items::kWontFit);
  EXPECT_EQ(count_of(g, kA), 100);
  EXPECT_EQ(world::find(g.world, kA)->off_map, 0);
  EXPECT_EQ(numbers_of(g), before);
  // On top of the solid stack the part finds its footing.
  EXPECT_EQ(items::drop_part(g, kA, 40, DropTarget{drop_kind::kWorld, 0, kNearX, kNearY, 8}),
            std::nullopt);
  // The ingots are one cell, 8 units, high, so z 8 is their top. The part gets the number read
  // before the refused drop, which shows that the refusal did not use it up.
  EXPECT_EQ(world::find(g.world, before.next)->stored.z, 8);
  EXPECT_EQ(count_of(g, kA), 60);
}

TEST(DropPart, NoneOrAllOfTheStack) {
  Game g = stack_game(false);
  lay_near(g, kA, kCoin, 100);
  lay_near(g, kChestItem, kChest, 0, 64);
  const DropTarget chest{drop_kind::kContainer, kChestItem, 7, 9, 0};
  // Dropping none succeeds quietly and makes no empty stack in the chest.
  EXPECT_EQ(items::drop_part(g, kA, 0, chest), std::nullopt);
  EXPECT_TRUE(contents::children(g.world, kChestItem).empty());
  EXPECT_EQ(items::drop_part(g, kA, 100, chest), std::nullopt);
  // Dropping all moves the item itself: the chest holds kA under its old number, not a new stack.
  EXPECT_EQ(contents::children(g.world, kChestItem), std::vector<ItemNumber>{kA});
  EXPECT_EQ(count_of(g, kA), 100);
}

}  // namespace
