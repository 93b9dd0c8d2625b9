// The mouse on the item windows: a press raises and holds a window, a
// second one uses its item, the paperdoll's button shows the bars, and a
// click on an item in a window looks at it.

#include <gtest/gtest.h>

#include "tests/support/fixture_shapes.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/gumps_fixture.hpp"
#include "tqview/src/ui/screens/gump_screen.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"

namespace {

using namespace gumps_test;
using shell::event::Button;
using shell::event::MouseButton;
using shell::event::PointerMoved;

// The constructor loads the menu art with the demo game's palette and looks up the chest at (700,
// 700). If none is found there, chest stays 0 and the tests run on with that number.
struct WindowMouse : ::testing::Test {
  WindowMouse() {
    a.screens.menu_art = art::load(d.dir.path(), d.game().data->palette);
    chest = d.find(support::fixture_shape::kChest, 700, 700).value_or(0);
  }
  // The pointer over interface point (x, y) at the interface scale 2.
  void point(std::int32_t x, std::int32_t y) { d.send(PointerMoved{2.0 * x + 1, 2.0 * y + 1}); }
  void press() { d.send(Button{MouseButton::Left, true}); }
  void release() { d.send(Button{MouseButton::Left, false}); }
  void click() {
    press();
    release();
  }

  // Declared before a, because members are initialised in declaration order and a binds to a part
  // of d.
  demo_test::DemoApp d;
  App& a = d.a;
  ItemNumber chest = 0;
};

TEST_F(WindowMouse, APressRaisesAWindowAndDraggingMovesItByWholeInterfacePixels) {
  // The list runs from back to front, so the chest's window starts underneath and number 2000's is
  // on top.
  a.screens.gumps.windows = {{100, 100, kContainer, chest}, {400, 100, kContainer, 2000}};
  point(110, 110);
  press();
  // Raising moves the pressed window to the end of the list, so from here on windows[1] is the
  // chest's.
  EXPECT_EQ(items_of(a.screens.gumps), (std::vector<ItemNumber>{2000, chest}));
  EXPECT_FALSE(a.pointer.left_press) << "the world never sees the press";
  // From the press the pointer goes 21 window pixels right and 8 up, at scale 2 that is 10.5 and 4
  // interface pixels. The half is dropped, so the window goes from (100, 100) to (110, 96).
  d.send(PointerMoved{2.0 * 110 + 1 + 21, 2.0 * 110 + 1 - 8});
  EXPECT_EQ(a.screens.gumps.windows[1].x, 110);
  EXPECT_EQ(a.screens.gumps.windows[1].y, 96);
  release();
  d.send(PointerMoved{2.0 * 200, 2.0 * 200});
  EXPECT_EQ(a.screens.gumps.windows[1].x, 110) << "the release let go of it";
}

TEST_F(WindowMouse, TheBarsWindowIsHeldAndDraggedLikeAnyOther) {
  a.screens.gumps.bars_shown = true;
  a.screens.gumps.bars_x = 10;
  a.screens.gumps.bars_y = 10;
  point(20, 20);
  press();
  // From (20, 20) to (30, 25) is 10 right and 5 down, which takes the bars from (10, 10) to (20,
  // 15).
  d.send(PointerMoved{2.0 * 30 + 1, 2.0 * 25 + 1});
  release();
  EXPECT_EQ(a.screens.gumps.bars_x, 20);
  EXPECT_EQ(a.screens.gumps.bars_y, 15);
}

TEST_F(WindowMouse, ThePaperdollsButtonShowsTheBarsAndIsDrawnPressedUntilTheRelease) {
  a.screens.gumps.windows = {{100, 50, kPaperdoll, 1}, {300, 50, kContainer, chest}};
  point(100 + 90, 50 + 90);
  press();
  EXPECT_TRUE(a.screens.gumps.bars_shown);
  EXPECT_EQ(a.screens.gumps.bars_x, 5);
  EXPECT_EQ(a.screens.gumps.bars_y, 400 - 48 - 5);
  EXPECT_TRUE(a.pointer.clicks.paperdoll_button_down);
  // A raised window would have gone to the end of the list; the paperdoll of item 1 is still
  // first.
  EXPECT_EQ(a.screens.gumps.windows[0].item, 1) << "the button does not raise its window";
  release();
  EXPECT_FALSE(a.pointer.clicks.paperdoll_button_down);
}

TEST_F(WindowMouse, ASecondPressOnTheBarsHidesThemButOneOnAnotherWindowIsNoDouble) {
  a.screens.gumps.windows = {{300, 50, kContainer, chest}};
  a.screens.gumps.bars_shown = true;
  a.screens.gumps.bars_x = 10;
  a.screens.gumps.bars_y = 10;
  point(20, 20);
  click();
  point(310, 60);
  // Only 100 ms lie between the two clicks, so it is the different window, not the time, that
  // keeps them from being a double.
  d.clock->advance_ms(100);
  click();
  EXPECT_TRUE(a.screens.gumps.bars_shown);
  point(20, 20);
  d.clock->advance_ms(100);
  click();
  // This pair has both clicks on the bars 100 ms apart, and that hides them.
  d.clock->advance_ms(100);
  click();
  EXPECT_FALSE(a.screens.gumps.bars_shown);
}

TEST_F(WindowMouse, AClickOnAnItemInAWindowLooksAtItAndOneOnTheWindowDoesNothing) {
  a.screens.gumps.windows = {{100, 100, kContainer, chest}};
  const Game& g = d.game();
  // With an empty chest, at(0) throws and the test fails here instead of looking for an item that
  // is not there.
  const ItemNumber key = gumps::items(kContainer, chest, *g.world_data, g.world, false).at(0);
  const auto rect =
      gumps::item_screen_pos(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, key);
  ASSERT_TRUE(rect);
  std::optional<GumpPoint> on_key;
  // A point inside the item's rectangle need not hit the item, so the scan goes row by row until
  // hit_at names the key. Both loops test on_key, which keeps the first such point.
  for (std::int32_t y = rect->y; y < rect->y + rect->h && !on_key; ++y) {
    for (std::int32_t x = rect->x; x < rect->x + rect->w && !on_key; ++x) {
      if (gumps::hit_at(a, x, y) == GumpHit{gump_hit::Item{key}}) on_key = GumpPoint{x, y};
    }
  }
  ASSERT_TRUE(on_key);
  point(100 + 60, 100 + 60);
  click();
  EXPECT_FALSE(a.pointer.pending_look);
  // Puts time between the clicks, so that the next one counts as a single click and not as the
  // second half of a double.
  d.clock->advance_ms(600);
  point(on_key->x, on_key->y);
  click();
  ASSERT_TRUE(a.pointer.pending_look);
  EXPECT_EQ(a.pointer.pending_look->item, key);
}

}  // namespace
