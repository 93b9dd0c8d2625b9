// Using an item: bodies toggle their window, fighters are refused, the rest
// start their "use" event; the window flag and its clearing.
#include "tqengine/src/items/use.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqengine/items/item_game.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using itemtest::item_game;
using itemtest::lay_actor;
using itemtest::process_items;

constexpr ItemNumber kBody = 7;

GameEvent open_body() { return GameEvent{GameEvent::OpenGump{kBody, items::kBodyGump}}; }
GameEvent close_body() { return GameEvent{GameEvent::CloseGump{kBody}}; }

// Dereferences the lookup unchecked, so the item must still exist.
bool window_open(const Game& g, ItemNumber n) {
  return (world::find(g.world, n)->stored.flags & itemflag::kWindowOpen) != 0;
}

// The dead mark in the stats is what turns the laid actor into a body; without it the same actor
// would go to its use event.
Game game_with_body(bool scripts) {
  Game g = item_game(scripts);
  lay_actor(g, kBody, itemtest::kAvatarX + 64, itemtest::kAvatarY);
  g.npc_stats[kBody].dead = true;
  return g;
}

// The window flag on the item decides which way a use goes: clear opens and sets it, set closes
// and clears it. The third use shows that closing leaves the body ready to open again.
TEST(UseItem, ADeadBodyOpensClosesAndOpensAgain) {
  Game g = game_with_body(true);
  const std::vector<GameEvent> expected[] = {{open_body()}, {close_body()}, {open_body()}};
  const bool open_after[] = {true, false, true};
  for (int use = 0; use < 3; ++use) {
    SCOPED_TRACE(use);
    EXPECT_TRUE(items::use_item(g, kBody));
    // Taking the events also empties the queue, so each round sees just its own.
    EXPECT_EQ(game::take_events(g), expected[use]);
    EXPECT_EQ(window_open(g, kBody), open_after[use]);
  }
  EXPECT_TRUE(process_items(g).empty());  // a body is never "used"
}

// The toggle needs no script, so it works here and returns true. The chest and the Avatar depend
// on a use event, which can't start, and so return false.
TEST(UseItem, WithoutScriptsABodyStillTogglesButNothingElseIsUsed) {
  Game g = game_with_body(false);
  EXPECT_TRUE(items::use_item(g, kBody));
  EXPECT_TRUE(window_open(g, kBody));
  EXPECT_TRUE(items::use_item(g, kBody));
  EXPECT_FALSE(window_open(g, kBody));
  const ItemNumber chest = support::lay(
      g, g.world, 300, support::stored_at(itemtest::kChestShape, itemtest::kAvatarX + 64, 4000));
  EXPECT_FALSE(items::use_item(g, chest));
  EXPECT_FALSE(items::use_item(g, kAvatar));
}

// The Avatar is sorted out before the tests for a dead body and for a fighter. Otherwise the dead
// mark would open a window and the combat mark would refuse the use.
TEST(UseItem, TheAvatarAlwaysGoesToItsUseEvent) {
  Game g = item_game(true);
  // Neither its death nor its fighting turns the use aside.
  g.npc_stats[kAvatar].dead = true;
  combat::set_in_combat(g.world, kAvatar, true);
  EXPECT_TRUE(items::use_item(g, kAvatar));
  EXPECT_EQ(process_items(g), std::vector<std::uint16_t>{kAvatar});
  EXPECT_TRUE(game::take_events(g).empty());
  EXPECT_FALSE(window_open(g, kAvatar));
}

TEST(UseItem, ALivingNpcIsRefusedWhileItFights) {
  Game g = item_game(true);
  const ItemNumber npc = lay_actor(g, 9, itemtest::kAvatarX + 64, itemtest::kAvatarY);
  combat::set_in_combat(g.world, npc, true);
  EXPECT_FALSE(items::use_item(g, npc));
  EXPECT_TRUE(process_items(g).empty());
  combat::set_in_combat(g.world, npc, false);
  EXPECT_TRUE(items::use_item(g, npc));
  // One entry, not two: the use refused during the fight left nothing waiting to run later.
  EXPECT_EQ(process_items(g), std::vector<std::uint16_t>{npc});
}

// Death is looked at before combat, so a body whose combat mark was not cleared yet can still be
// opened.
TEST(UseItem, ABodyOpensEvenWhileStillInTheCombatMap) {
  Game g = game_with_body(true);
  combat::set_in_combat(g.world, kBody, true);
  EXPECT_TRUE(items::use_item(g, kBody));
  EXPECT_EQ(game::take_events(g), std::vector<GameEvent>{open_body()});
}

TEST(UseItem, DeadStatsWithoutAnActorRecordAreNoBody) {
  Game g = item_game(true);
  // An item numbered like an NPC slot but without the npc word, and an NPC
  // number past the end of a short stats table: both go to the use event.
  const ItemNumber chest = support::lay(
      g, g.world, 11, support::stored_at(itemtest::kChestShape, itemtest::kAvatarX + 64, 4000));
  // Number 11 is in the NPC range and its stats say dead, yet the record has no npc word, so the
  // chest is used like any other.
  g.npc_stats[chest].dead = true;
  const ItemNumber npc = lay_actor(g, 12, itemtest::kAvatarX - 64, itemtest::kAvatarY);
  // Keeps records 0 to 11. The chest's dead mark survives, while 12 has no stats and is therefore
  // not taken for dead.
  g.npc_stats.resize(12);
  EXPECT_TRUE(items::use_item(g, chest));
  EXPECT_TRUE(items::use_item(g, npc));
  EXPECT_EQ(process_items(g), (std::vector<std::uint16_t>{chest, npc}));
  EXPECT_TRUE(game::take_events(g).empty());
}

// Three ways to get false: a shape with no use event, a number that is not there and an NPC slot
// with nobody in it. None may leave a process behind.
TEST(UseItem, MissingItemsAndItemsWithoutAUseEventStartNothing) {
  Game g = item_game(true);
  const ItemNumber coin = support::lay(
      g, g.world, 300, support::stored_at(itemtest::kCoinShape, itemtest::kAvatarX + 64, 4000));
  EXPECT_FALSE(items::use_item(g, coin));
  EXPECT_FALSE(items::use_item(g, 999));
  EXPECT_FALSE(items::use_item(g, 200));  // an empty NPC slot
  EXPECT_TRUE(process_items(g).empty());
}

// Reach is asked only of plain items. An actor passes at 2000 units, and a number in the NPC slots
// passes with no record at all, so a true answer does not promise that use_item will find
// something: for 200 it returns false.
TEST(CanUse, NpcsAlwaysAndOtherItemsWhenReachable) {
  Game g = item_game(false);
  const std::int32_t far = itemtest::kAvatarX + 2000;
  const ItemNumber near_chest = support::lay(
      g, g.world, 300, support::stored_at(itemtest::kChestShape, itemtest::kAvatarX + 96, 4000));
  const ItemNumber far_chest =
      support::lay(g, g.world, 301, support::stored_at(itemtest::kChestShape, far, 4000));
  const ItemNumber far_monster = lay_actor(g, 302, far, itemtest::kAvatarY, 40);
  const ItemNumber far_npc = lay_actor(g, 20, far, itemtest::kAvatarY);
  EXPECT_TRUE(items::can_use(g, near_chest));
  EXPECT_FALSE(items::can_use(g, far_chest));
  EXPECT_TRUE(items::can_use(g, far_monster));  // an actor numbered past the NPC slots
  EXPECT_TRUE(items::can_use(g, far_npc));
  EXPECT_TRUE(items::can_use(g, 200));  // an NPC slot, even an empty one
  EXPECT_FALSE(items::can_use(g, 999));
}

TEST(ItemWindow, ClosingClearsTheFlagAndOnlyCloseContainerTellsThePlayer) {
  Game g = game_with_body(true);
  items::use_item(g, kBody);
  // Throws away the event from opening, so that the empty queue below speaks for mark_closed
  // alone.
  game::take_events(g);
  items::mark_closed(g, kBody);
  EXPECT_FALSE(window_open(g, kBody));
  EXPECT_TRUE(game::take_events(g).empty());

  items::use_item(g, kBody);
  game::take_events(g);
  // Opening the window changed the record too. Draining that change here makes the list below show
  // what close_container wrote.
  world::drain_changed(g.world);
  items::close_container(g, kBody);
  EXPECT_FALSE(window_open(g, kBody));
  EXPECT_EQ(game::take_events(g), std::vector<GameEvent>{close_body()});
  // The record went through the World: the painter sees the change.
  EXPECT_EQ(world::drain_changed(g.world),
            std::vector<std::uint32_t>{*world::index_of(g.world, kBody)});
}

// Neither call may rely on the record being there. close_container still sends its event, so the
// window goes away, and mark_closed adds none: one event from the two calls.
TEST(ItemWindow, AWindowOfAGoneItemIsStillClosed) {
  Game g = game_with_body(true);
  world::remove_item(g.world, kBody);
  items::close_container(g, kBody);
  items::mark_closed(g, kBody);
  EXPECT_EQ(game::take_events(g), std::vector<GameEvent>{close_body()});
}

}  // namespace
