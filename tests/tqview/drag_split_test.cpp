// A stack's part moved once the quantity slider answers: only an accepted
// count above 0 moves. The NPCs nearby are told of the theft as the slider
// opens, whatever it answers; the answer itself tells nobody again.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/tqengine/items/stack_game.hpp"
#include "tests/tqview/drag_fixture.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/pointer/drop.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using namespace stacktest;
using controls::Destination;

// These are the numbers of single items, unlike kCoin and kChest, which say what kind of item
// lay_near puts down.
constexpr ItemNumber kCoins = 700;
constexpr ItemNumber kChestItem = 701;
constexpr ItemNumber kOtherCoins = 702;
constexpr ItemNumber kWatcher = 12;  // an NPC near the Avatar whose class hears of thefts

// Twenty coins beside the Avatar, a chest and four more coins on either
// side of them.
struct SplitRig {
  // The game is furnished as a local value and then moved into the app. Anything added to the
  // set-up through g has to come before that move; afterwards the game is reached through game().
  SplitRig() {
    Game g = stack_game(true);
    g.avatar = AvatarState{};
    lay_near(g, kCoins, kCoin, 20);
    lay_near(g, kChestItem, kChest, 0, 64);
    lay_near(g, kOtherCoins, kCoin, 4, -64);
    StoredItem watcher = support::stored_at(kAvatarShape, kAvatarX + 300, kAvatarY);
    watcher.npc = kWatcher;
    support::lay(g, g.world, kWatcher, watcher);
    rig.a.services.game.emplace(std::move(g));
    // The layer is needed even without usable fonts, since toasts() counts its elements and does
    // not read them.
    rig.a.services.text = ui::new_layer(FontSet{});
  }
  Game& game() { return *rig.a.services.game; }
  // How many times the watcher was told of a theft.
  std::ptrdiff_t times_told() {
    // Counts the processes started for the watcher. Reading does not reset the number, so a test
    // with several drops compares running totals.
    const auto started = process_items(game());
    return std::count(started.begin(), started.end(), kWatcher);
  }
  bool watcher_told() { return times_told() > 0; }
  std::size_t toasts() const { return rig.a.services.text->elements.size(); }
  std::uint16_t in_chest() {
    // Adds up the coins and not the items, so one stack of five counts as 5.
    std::uint32_t n = 0;
    for (const ItemNumber c : contents::children(game().world, kChestItem))
      n += count_of(game(), c);
    return static_cast<std::uint16_t>(n);
  }

  support::ShellRig rig;
};

struct SplitAnswer : ::testing::Test, SplitRig {};

TEST_F(SplitAnswer, OnlyAnAcceptedCountAboveZeroMovesAndNoneTellsOfTheTheft) {
  struct Case {
    const char* what;
    bool accepted;
    std::int32_t count;
    std::uint16_t moved;
  };
  const Case cases[] = {
      {"cancelled", false, 5, 0},   {"none of them", true, 0, 0},          {"five", true, 5, 5},
      {"all twenty", true, 20, 20}, {"more than there are", true, 40, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a rig of its own, which hides the fixture's, because an accepted count
    // changes the stacks for good.
    SplitRig s;
    const Destination into_chest =
        item_moves::MoveTarget{item_moves::MoveKind::IntoContainer, kChestItem, 7, 9, 0};
    // The answer is passed in directly, without a slider, so a telling seen here could only come
    // from the move itself. A count of 40 is cut to the 20 coins there are.
    controls::move_part(s.rig.a, kCoins, into_chest, c.accepted, c.count);
    EXPECT_EQ(s.in_chest(), c.moved);
    EXPECT_FALSE(s.watcher_told());
    EXPECT_EQ(s.toasts(), 0u);
    // Only a partial move leaves a remainder under the old number: 5 of 20 leaves 15.
    if (c.moved > 0 && c.moved < 20) EXPECT_EQ(count_of(s.game(), kCoins), 20 - c.moved);
  }
}

TEST_F(SplitAnswer, APartMergesOntoAnotherStack) {
  // The other stack grows from 4 to 4 + 6 = 10 and the first shrinks to 20 - 6 = 14.
  controls::move_part(rig.a, kCoins, controls::destination::Onto{kOtherCoins}, true, 6);
  EXPECT_EQ(count_of(game(), kOtherCoins), 10);
  EXPECT_EQ(count_of(game(), kCoins), 14);
  EXPECT_FALSE(watcher_told());
}

TEST_F(SplitAnswer, WithoutABackpackNothingMovesAndTheSentenceIsShown) {
  controls::move_part(rig.a, kCoins, controls::destination::Backpack{}, true, 5);
  EXPECT_EQ(count_of(game(), kCoins), 20);
  EXPECT_FALSE(watcher_told());
  EXPECT_EQ(toasts(), 1u);

  // The same call is repeated once the Avatar wears a pack, which shows that its absence was what
  // stopped the first one.
  const ItemNumber pack = support::put(game(), game().world, kAvatar,
                                       support::stored_at(kPack, 0, 0, 0, itemflag::kWorn));
  rig.a.services.text->elements.clear();
  controls::move_part(rig.a, kCoins, controls::destination::Backpack{}, true, 5);
  EXPECT_EQ(toasts(), 0u);
  EXPECT_EQ(count_of(game(), kCoins), 15);
  const auto inside = contents::children(game().world, pack);
  // The part arrives as one new item of its own, while the remaining 15 keep the number kCoins.
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(count_of(game(), inside[0]), 5);
  EXPECT_FALSE(watcher_told());
}

TEST_F(SplitAnswer, ATakeTheGameRefusesTellsNobody) {
  // The stack disappears before the answer arrives, so the move has to cope with a number that no
  // longer names an item.
  world::remove_item(game().world, kCoins);
  controls::move_part(rig.a, kCoins, controls::destination::Onto{kOtherCoins}, true, 5);
  EXPECT_EQ(toasts(), 1u) << "It's gone.";
  EXPECT_FALSE(watcher_told());
}

TEST_F(SplitAnswer, TheTheftOfADraggedStackIsToldOnceAsTheSliderOpens) {
  App& a = rig.a;
  a.view.interface_scale = 1;
  a.screens.menu_art = drag_test::window_art(game().data->palette);
  a.screens.gumps.windows = {{20, 20, drag_test::kContainerGump, kChestItem}};
  // The drag is put into the state by hand, with no press or pointer move before it, and its empty
  // grab offset puts the drop point at the pointer.
  a.screens.drag = DragState{kCoins, {}};
  // At scale 1 this is the middle of interface pixel (90, 70); the window, 120 x 90 at (20, 20),
  // covers 20 to 139 across and 20 to 109 down.
  a.pointer.pointer = {90.5, 70.5};  // over the chest's window
  controls::drop(a);
  ASSERT_TRUE(a.screens.slider);
  EXPECT_EQ(times_told(), 1) << "while the slider asks";
  controls::answer_request(a, SliderAnswer{false, 20});
  EXPECT_EQ(times_told(), 1) << "cancelled, it was still taken up";
  EXPECT_EQ(in_chest(), 0);

  // The cancelled drop ended the first drag. Taking the stack up again is a second theft, so the
  // total rises to 2 before the slider is answered.
  a.screens.drag = DragState{kCoins, {}};
  controls::drop(a);
  ASSERT_TRUE(a.screens.slider);
  EXPECT_EQ(times_told(), 2);
  a.screens.slider->value = 5;
  controls::answer_request(a, SliderAnswer{true, 5});
  EXPECT_EQ(times_told(), 2) << "the answer tells nobody again";
  EXPECT_EQ(in_chest(), 5);
  EXPECT_EQ(count_of(game(), kCoins), 15);
}

}  // namespace
