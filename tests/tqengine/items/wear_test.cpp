// Wearing and the backpack: the refusals, the swap of the worn item into the
// backpack, a bag that becomes the backpack; and an item let go on another
// item, whole or in part.
#include "tqengine/src/items/wear.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqengine/items/stack_game.hpp"
#include "tqengine/src/items/onto_item.hpp"
#include "tqengine/src/items/stacks.hpp"

namespace {

using namespace stacktest;

constexpr ItemNumber kNew = 300;

// Where an item is and whether it is worn, as one value. The defaulted comparison covers each
// field, so a single check catches a wrong holder, place or flag.
struct Worn {
  ItemHolder holder;
  std::int32_t x, y, z;
  bool worn;
  bool operator==(const Worn&) const = default;
};

// The item must exist, since the lookup is dereferenced unchecked.
Worn as_worn(const Game& g, ItemNumber n) {
  const StoredItem& s = world::find(g.world, n)->stored;
  return {holder_of(g, n), s.x, s.y, s.z, (s.flags & itemflag::kWorn) != 0};
}

std::vector<ItemNumber> on_avatar(const Game& g) { return contents::children(g.world, kAvatar); }

// Wearing sets the coordinates that belong to the slot, here 40, 26, 2 for the helm, and makes the
// Avatar its container. It also marks the item as owned.
TEST(Wear, PutsTheItemOnItsSlotsPlace) {
  Game g = stack_game(false);
  lay_near(g, kNew, kHelm);
  EXPECT_EQ(items::wear(g, kNew), std::nullopt);
  EXPECT_EQ(as_worn(g, kNew), (Worn{{holder::kContainer, kAvatar}, 40, 26, 2, true}));
  EXPECT_NE(world::find(g.world, kNew)->stored.flags & itemflag::kOwned, 0);
}

TEST(Wear, RefusalsLeaveEverythingWhereItWas) {
  struct Case {
    const char* what;
    // Picks the setup as well as the expected answer: the conditions in the loop compare against
    // this message, so a new case needs its own branch there unless a helm lying near is enough.
    std::string_view expected;
  };
  const Case cases[] = {
      {"a brick has no slot", items::kCantWear},
      {"a helm is worn and there is no backpack", items::kTakeOffFirst},
      {"too heavy to carry", items::kTooHeavy},
      {"the worn helm finds no room in the backpack", items::kNoRoom},
      {"the item is gone", items::kGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = stack_game(false);
    ItemNumber item = lay_near(g, kNew, c.expected == items::kCantWear ? kBrick : kHelm);
    if (c.expected == items::kTakeOffFirst || c.expected == items::kNoRoom) {
      // Both cases need the slot filled. What tells them apart is the backpack: with none the
      // player has to take the helm off, with a full one there is no room.
      put_in(g, kAvatar, kHelm, 0, itemflag::kWorn);
    }
    if (c.expected == items::kNoRoom) {
      const ItemNumber pack = put_in(g, kAvatar, kBag);
      // A brick takes 2, so 15 take 30 of the 32 and leave 2, too little for the worn helm's 4.
      for (int i = 0; i < 15; ++i) put_in(g, pack, kBrick);  // 30 of its 32
    }
    if (c.expected == items::kTooHeavy) g.npc_stats[kAvatar].strength = 0;
    if (c.expected == items::kGone) item = 999;
    // Taken after the setup, so the comparison shows that a refusal neither added, removed nor
    // reordered anything the Avatar holds.
    const std::vector<ItemNumber> before = on_avatar(g);
    EXPECT_EQ(items::wear(g, item), items::Message{c.expected});
    EXPECT_EQ(on_avatar(g), before);
    if (c.expected != items::kGone) EXPECT_EQ(holder_of(g, kNew).kind, holder::kWorld);
  }
}

// One call makes both moves. The old helm lands in the backpack at 20, 20 and loses its worn flag,
// and the new one gets the place on the Avatar.
TEST(Wear, TheWornItemGoesIntoTheBackpack) {
  Game g = stack_game(false);
  const ItemNumber old = put_in(g, kAvatar, kHelm, 0, itemflag::kWorn);
  const ItemNumber pack = put_in(g, kAvatar, kBag);
  lay_near(g, kNew, kHelm);
  EXPECT_EQ(items::wear(g, kNew), std::nullopt);
  EXPECT_EQ(as_worn(g, old), (Worn{{holder::kContainer, pack}, 20, 20, 0, false}));
  EXPECT_EQ(as_worn(g, kNew), (Worn{{holder::kContainer, kAvatar}, 40, 26, 2, true}));
}

// Room is counted as if the new helm had already left: 26 + 4 = 30 fits, while 26 + 8 = 34 is over
// 32. Counting it as still inside would refuse the helm too, at 30 + 4 = 34.
TEST(Wear, FromAFullBackpackASwapNeedsOnlyTheRoomItFrees) {
  struct Case {
    std::uint32_t worn_shape;
    items::Message expected;
  };
  // The backpack holds 13 bricks (26) and the new helm (4), 30 of its 32:
  // the worn helm (4) would not fit beside them, but takes the new one's
  // place; worn boots (8) would need 2 more than the backpack has.
  const Case cases[] = {{kHelm, std::nullopt}, {kBoots, items::kNoRoom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worn_shape);
    Game g = stack_game(false);
    const ItemNumber pack = put_in(g, kAvatar, kBag);
    for (int i = 0; i < 13; ++i) put_in(g, pack, kBrick);
    const std::uint32_t shape = c.worn_shape;
    // Gives the helm the slot of whatever is worn, so that the boots really stand in its way. For
    // the worn helm this changes nothing.
    g.data->shape_info[kHelm].body_slot = g.data->shape_info[shape].body_slot;
    const ItemNumber old = put_in(g, kAvatar, shape, 0, itemflag::kWorn);
    const ItemNumber fresh = put_in(g, pack, kHelm);
    EXPECT_EQ(items::wear(g, fresh), c.expected);
    // A refused swap must not stop halfway: the worn item stays on the Avatar and the new one in
    // the backpack.
    EXPECT_EQ(holder_of(g, old).parent, c.expected ? kAvatar : pack);
    EXPECT_EQ(holder_of(g, fresh).parent, c.expected ? pack : kAvatar);
  }
}

// The item to be replaced is the backpack itself, so there is nowhere to put it. It counts as
// having no backpack, and the player is told to take it off first.
TEST(Wear, ABackpackWornInTheSlotIsNotPutIntoItself) {
  Game g = stack_game(false);
  const ItemNumber pack = put_in(g, kAvatar, kPack, 0, itemflag::kWorn);
  // Moves the helm to the slot that the pack fills; in its usual slot the two would not meet.
  g.data->shape_info[kHelm].body_slot = 4;
  lay_near(g, kNew, kHelm);
  EXPECT_EQ(items::wear(g, kNew), items::Message{items::kTakeOffFirst});
  EXPECT_EQ(holder_of(g, pack).parent, kAvatar);
}

// The place inside is fixed at 20, 20, 0, wherever the item lay before.
TEST(PutInBackpack, GoesInAtTwentyTwenty) {
  Game g = stack_game(false);
  const ItemNumber pack = put_in(g, kAvatar, kBag);
  lay_near(g, kNew, kBrick);
  EXPECT_EQ(items::avatar_has_backpack(g), std::optional<ItemNumber>{pack});
  EXPECT_EQ(items::put_in_backpack(g, kNew), std::nullopt);
  EXPECT_EQ(as_worn(g, kNew), (Worn{{holder::kContainer, pack}, 20, 20, 0, false}));
  // The backpack itself: nothing, and no word.
  EXPECT_EQ(items::put_in_backpack(g, pack), std::nullopt);
  EXPECT_EQ(holder_of(g, pack).parent, kAvatar);
}

// A plain item is refused when there is no backpack, but a bag is worn instead and then serves as
// one. The same brick that was refused at first goes into it at the end.
TEST(PutInBackpack, WithoutOneABagIsWornAndBecomesTheBackpack) {
  Game g = stack_game(false);
  lay_near(g, 301, kBrick, 0, 32);
  EXPECT_EQ(items::put_in_backpack(g, 301), items::Message{items::kNoBackpack});
  EXPECT_EQ(items::avatar_has_backpack(g), std::nullopt);
  lay_near(g, kNew, kBag);
  EXPECT_EQ(items::put_in_backpack(g, kNew), std::nullopt);
  EXPECT_EQ(as_worn(g, kNew), (Worn{{holder::kContainer, kAvatar}, 40, 63, 6, true}));
  EXPECT_EQ(items::avatar_has_backpack(g), std::optional<ItemNumber>{kNew});
  EXPECT_EQ(items::put_in_backpack(g, 301), std::nullopt);
  EXPECT_EQ(holder_of(g, 301).parent, kNew);
}

// An Avatar held by itself would close a loop in the containers, so equip refuses and leaves it
// standing in the world.
TEST(Equip, TheAvatarIsNeverPutIntoItself) {
  Game g = stack_game(false);
  EXPECT_EQ(items::equip(g, kAvatar, 40, 63), items::Message{items::kCantWear});
  EXPECT_EQ(holder_of(g, kAvatar).kind, holder::kWorld);
}

// The take comes first and the move is checked after it, so a refusal does not undo the notice.
// Each case fails in the second step and must still have told the NPC.
TEST(RefusedAfterTheTake, TheTheftWasNoticedAllTheSame) {
  struct Case {
    const char* what;
    // A plain function pointer, so wear and put_in_backpack fit as they are. stack_onto needs a
    // target too, and a lambda without captures supplies it.
    items::Message (*move)(Game&, ItemNumber);
    std::uint32_t shape;
    std::string_view expected;
  };
  const Case cases[] = {
      {"stacked onto a gem", [](Game& g, ItemNumber n) { return items::stack_onto(g, n, 301); },
       kCoin, items::kDontGoTogether},
      {"worn without a slot", items::wear, kBrick, items::kCantWear},
      {"put into a full backpack", items::put_in_backpack, kCoin, items::kNoRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = stack_game(true);
    // The one witness, a living NPC 200 units from the Avatar.
    StoredItem person = support::stored_at(kAvatarShape, kAvatarX, kAvatarY + 200);
    person.npc = 9;
    support::lay(g, g.world, 9, person);
    lay_near(g, 301, kGem, 5, 32);
    const ItemNumber pack = put_in(g, kAvatar, kBag);
    // Leaves 2 of the 32 free, too little for the 100 coins of the last case.
    for (int i = 0; i < 15; ++i) put_in(g, pack, kBrick);
    lay_near(g, kNew, c.shape, 100);
    EXPECT_EQ(c.move(g, kNew), items::Message{c.expected});
    // Exactly one entry: the theft is told once, not again when the move is refused.
    EXPECT_EQ(process_items(g), std::vector<std::uint16_t>{9});
  }
}

// The target decides: a container takes the item in, a like stack absorbs it, and anything else
// refuses.
TEST(PutInto, AContainerTakesTheItemAStackMergesIt) {
  Game g = stack_game(false);
  lay_near(g, 310, kChest, 0, 64);
  lay_near(g, 311, kCoin, 10, 32);
  lay_near(g, 312, kCoin, 20, 96);
  lay_near(g, kNew, kBrick);
  EXPECT_EQ(items::put_into(g, kNew, 311), items::Message{items::kDontGoTogether});
  EXPECT_EQ(items::put_into(g, kNew, 310), std::nullopt);
  EXPECT_EQ(as_worn(g, kNew), (Worn{{holder::kContainer, 310}, 20, 20, 0, false}));
  EXPECT_EQ(items::put_into(g, 311, 312), std::nullopt);
  EXPECT_EQ(count_of(g, 312), 30);
  // Merging 10 coins into 20 leaves one stack of 30, and the item that was moved no longer exists.
  // Its number must not be used afterwards.
  EXPECT_EQ(world::find(g.world, 311), nullptr);
  EXPECT_EQ(items::put_into(g, 999, 310), items::Message{items::kGone});
}

// Moving a part splits the stack, so the source keeps its number and the rest of its coins: 10 - 3
// - 4 = 3. The first, refused move must take nothing, or that count would come out lower.
TEST(MoveOntoItem, PartOfAStackIntoAContainerOrOntoAStack) {
  Game g = stack_game(false);
  lay_near(g, 310, kChest, 0, 64);
  lay_near(g, 311, kCoin, 10, 32);
  lay_near(g, 312, kCoin, 20, 96);
  lay_near(g, kNew, kBrick);
  EXPECT_EQ(items::move_onto_item(g, 311, 3, kNew), items::Message{items::kDontGoTogether});
  EXPECT_EQ(items::move_onto_item(g, 311, 3, 310), std::nullopt);
  const auto inside = contents::children(g.world, 310);
  ASSERT_EQ(inside.size(), 1u);
  // The three coins in the chest are an item of their own, found through the chest's contents
  // because the call does not give its number.
  EXPECT_EQ(count_of(g, inside[0]), 3);
  EXPECT_EQ(items::move_onto_item(g, 311, 4, 312), std::nullopt);
  EXPECT_EQ(count_of(g, 311), 3);
  EXPECT_EQ(count_of(g, 312), 24);
}

}  // namespace
