// Dragging items into, out of and between item windows on the demo game's
// start map: the drop point inside a container's window, the grab offset of
// an item lying in a window, the paperdoll, stacks in windows and the bars
// window, which takes nothing.
#include <gtest/gtest.h>

#include "tests/tqview/drag_fixture.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/pointer/drop.hpp"
#include "tqview/src/ui/pointer/drop_target.hpp"

namespace {

using drag_test::DragGame;
namespace art = support::fixture_shape;

// The chest's window at (20, 20), the Avatar's paperdoll at (440, 20) and
// the bars window at (20, 300), at interface scale 2: clear of the middle of
// the view, where the Avatar stands.
struct WindowRig {
  WindowRig() {
    a.view.interface_scale = 2;
    a.screens.menu_art = drag_test::window_art(d.game_palette());
    a.screens.gumps.windows = {{20, 20, drag_test::kContainerGump, d.chest},
                               {440, 20, drag_test::kPaperdollGump, kAvatar}};
    a.screens.gumps.bars_shown = true;
    a.screens.gumps.bars_x = 20;
    a.screens.gumps.bars_y = 300;
  }
  // Puts the item into the chest at (x, y) of its item area.
  void into_chest(ItemNumber n, std::int32_t x, std::int32_t y) {
    contents::put_into(d.game().world, *d.game().world_data, n, kChest, x, y);
    d.refresh_rects();
  }
  DragGame d;
  App& a = d.a;
  const ItemNumber kChest = d.chest;
  const ItemNumber kKey = d.key;
};

struct DragWindows : ::testing::Test, WindowRig {};

TEST_F(DragWindows, InAContainersWindowTheItemLandsAtTheDropPointClampedToTheItemArea) {
  struct Case {
    std::int32_t ux;
    std::int32_t uy;
    bool clamped;
  };
  // The window spans 20..139 x 20..109; its item area (28, 28) 80 x 60.
  for (const Case c : {Case{90, 70, false}, Case{139, 109, true}, Case{21, 21, true}}) {
    SCOPED_TRACE(testing::Message() << c.ux << ", " << c.uy);
    const ItemNumber key = d.lay(art::kKey, 690, 630);
    d.lift(key, 10, 0);
    ASSERT_TRUE(a.screens.drag);
    d.move_to_ui(c.ux, c.uy);
    const auto drop = controls::drop_points(a, a.screens.drag->grab).ui;
    d.release();
    EXPECT_FALSE(d.toast());
    const Item& in = d.item(key);
    EXPECT_EQ(in.holder.parent, kChest);
    const std::int32_t x = std::clamp(drop.x - 28, 0, 80);
    const std::int32_t y = std::clamp(drop.y - 28, 0, 60);
    EXPECT_EQ(in.stored.x, x);
    EXPECT_EQ(in.stored.y, y);
    EXPECT_EQ(x == 0 || x == 80 || y == 0 || y == 60, c.clamped);
  }
}

TEST_F(DragWindows, AnItemInAWindowIsGrabbedFromItsDrawingPointThere) {
  into_chest(kKey, 10, 20);
  // Its drawing point: the window, the item area's origin, its place.
  const std::int32_t px = 20 + 8 + 10;
  const std::int32_t py = 20 + 8 + 20;
  d.point_at_ui(px, py);
  ASSERT_EQ(controls::window_item_at(a, {px, py}), kKey);
  d.press();
  ASSERT_TRUE(a.screens.drag_candidate);
  EXPECT_EQ(a.screens.drag_candidate->item, kKey);
  EXPECT_EQ(a.screens.drag_candidate->grab, (GrabOffset{0.5, 0.5}));
  d.move_to_ui(px + 30, py + 20);  // still over the window
  ASSERT_TRUE(a.screens.drag);
  d.release();
  EXPECT_EQ(d.item(kKey).holder.parent, kChest);
  EXPECT_EQ(d.item(kKey).stored.x, 40) << "moved by the pointer's move";
  EXPECT_EQ(d.item(kKey).stored.y, 40);
}

TEST_F(DragWindows, OutOfAWindowOntoTheFloor) {
  into_chest(kKey, 10, 20);
  d.point_at_ui(38, 48);
  d.press();
  d.move_to_world(30, 170);  // the floor beside the Avatar
  ASSERT_TRUE(a.screens.drag);
  d.release();
  EXPECT_FALSE(d.toast());
  EXPECT_EQ(d.item(kKey).holder.kind, holder::kWorld);
}

TEST_F(DragWindows, OntoThePaperdollAWeaponIsWornAndABagGoesToTheBackpack) {
  const ItemNumber sword = d.lay(art::kSword, 640, 600);
  d.lift(sword, 10, 0);
  d.move_to_ui(520, 70);
  controls::drag_preview(a);
  EXPECT_FALSE(a.pointer.cursor_override) << "the paperdoll shows no verdict";
  EXPECT_FALSE(a.screens.drop_preview);
  d.release();
  EXPECT_FALSE(d.toast());
  EXPECT_EQ(d.item(sword).holder.parent, kAvatar);
  EXPECT_NE(d.item(sword).stored.flags & itemflag::kWorn, 0);

  const ItemNumber bag = d.lay(art::kBag, 640, 600);
  d.lift(bag, 10, 0);
  d.move_to_ui(520, 70);
  d.release();
  EXPECT_FALSE(d.toast());
  EXPECT_EQ(world::outermost_container(d.game().world, bag), kAvatar);
}

TEST_F(DragWindows, TheChestsPurseOfTwentyFiveCoinsSplitsOntoTheFloor) {
  ItemNumber purse = 0;
  for (const ItemNumber n : contents::children(d.game().world, kChest)) {
    if (d.record(n).shape == art::kCoins) purse = n;
  }
  ASSERT_NE(purse, 0);
  EXPECT_EQ(d.record(purse).quality, 25);
  // It lies at (5, 5) of the item area.
  d.point_at_ui(20 + 8 + 5, 20 + 8 + 5);
  ASSERT_EQ(controls::window_item_at(a, {33, 33}), purse);
  d.press();
  d.move_to_world(30, 170);  // the floor beside the Avatar
  ASSERT_TRUE(a.screens.drag);
  d.release();
  ASSERT_TRUE(a.screens.slider);
  EXPECT_EQ(a.screens.slider->purpose, controls::kSplitOntoSurface);
  EXPECT_EQ(a.screens.slider->maximum, 25);
  EXPECT_EQ(d.record(purse).quality, 25) << "nothing moves before the answer";
  a.screens.slider->value = 20;
  controls::answer_request(a, SliderAnswer{true, 20});
  EXPECT_EQ(d.item(purse).holder.parent, kChest);
  EXPECT_EQ(d.record(purse).quality, 5);
  std::uint32_t on_floor = 0;
  for (const ItemNumber n : search::items_in_square(d.game().world, 600, 640, 200)) {
    const Item& i = d.item(n);
    if (i.stored.shape == art::kCoins && i.holder.kind == holder::kWorld)
      on_floor += i.stored.quality;
  }
  EXPECT_EQ(on_floor, 20u);
}

TEST_F(DragWindows, TheBarsWindowTakesNothing) {
  const StoredItem before = d.record(kKey);
  d.lift(kKey, 10, 0);
  d.move_to_ui(40, 320);
  controls::drag_preview(a);
  EXPECT_EQ(a.pointer.cursor_override, controls::kRefusedCursor);
  d.release();
  EXPECT_TRUE(d.toast_reads("It won't go there."));
  EXPECT_EQ(d.record(kKey), before);
}

TEST_F(DragWindows, OverAContainersWindowTheGhostIsDrawnOverTheInterface) {
  d.lift(kKey, 10, 0);
  d.move_to_ui(90, 70);
  controls::drag_preview(a);
  EXPECT_FALSE(a.pointer.cursor_override);
  const auto drop = controls::drop_points(a, a.screens.drag->grab).ui;
  EXPECT_EQ(a.screens.drop_preview,
            (DropPreview{PreviewLayer::Interface, static_cast<double>(drop.x),
                         static_cast<double>(drop.y)}));
}

TEST_F(DragWindows, AnItemMergesWithAStackLyingInAWindow) {
  const ItemNumber coin = d.lay(art::kCoins, 680, 620, 0, 1);
  const ItemNumber stack = d.lay(art::kCoins, 0, 0, 0, 9);
  into_chest(stack, 40, 30);
  d.lift(coin, 10, 0);
  d.move_to_ui(68, 58);
  ASSERT_EQ(controls::window_item_at(a, controls::interface_position(a)), stack);
  d.release();
  EXPECT_FALSE(d.toast());
  EXPECT_EQ(d.record(stack).quality, 10);
  EXPECT_EQ(world::find(d.game().world, coin), nullptr);
}

}  // namespace
