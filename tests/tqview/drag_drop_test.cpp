// Dragging items with the mouse on the demo game's start map: when a press
// becomes a drag, where the item lands (onto a stack it merges with, into a
// container or onto a surface of the map), the game's refusals as toasts,
// and the pointer and the ghost of the item while it is dragged.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tqview/drag_fixture.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/app/handlers.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/pointer/drop.hpp"
#include "tqview/src/ui/pointer/drop_target.hpp"

namespace {

using drag_test::DragGame;
using drag_test::screen_point;
using drag_test::ScreenPoint;
namespace art = support::fixture_shape;

// The members initialise in the order they stand in, so d must stay first: a refers into it, and
// kChest and kKey copy the numbers its constructor found. Either number is 0 if the start map
// lacks that item.
struct Drag : ::testing::Test {
  DragGame d;
  App& a = d.a;
  const ItemNumber kChest = d.chest;
  const ItemNumber kKey = d.key;
};

// All cases share one game, so every round ends by undoing whatever a set-up may have changed. A
// new case that changes something else must have that restored too.
TEST_F(Drag, APressBecomesADragPastSixPixelsOnlyWhenTheItemMayBeDragged) {
  struct Case {
    const char* what;
    void (*set_up)(DragGame&);
    bool avatar;
    double moved;
    bool drags;
  };
  const Case cases[] = {
      {"seven pixels", [](DragGame&) {}, false, 7, true},
      {"six pixels are a click", [](DragGame&) {}, false, 6, false},
      {"no menu art", [](DragGame& g) { g.a.screens.menu_art.reset(); }, false, 20, false},
      {"the camera free", [](DragGame& g) { g.a.view.camera_follows = false; }, false, 20, false},
      {"the game not steered", [](DragGame& g) { g.game().avatar.reset(); }, false, 20, false},
      {"an actor", [](DragGame&) {}, true, 20, false},
      {"a script holds the Avatar",
       [](DragGame& g) { g.game().scripts->machine.avatar_in_stasis = true; }, false, 20, false},
  };
  // A copy, because one case throws the loaded art away and the end of each round puts it back.
  const MenuArt art = *a.screens.menu_art;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set_up(d);
    const ItemNumber pressed = c.avatar ? kAvatar : kKey;
    // The distance is split evenly over both axes, which shows that the two moves are added: 7
    // pixels become 3.5 right and 3.5 down, about 4.9 in a straight line, and still start a drag,
    // while 3 and 3 do not.
    d.lift(pressed, c.moved / 2, c.moved - c.moved / 2);
    EXPECT_EQ(a.screens.drag.has_value(), c.drags);
    if (c.drags) EXPECT_EQ(a.screens.drag->item, pressed);
    EXPECT_FALSE(d.toast()) << "nothing refused";
    // The drag is dropped from the state before the button goes up, so the release sets nothing
    // down and the key lies in the same place for the next case.
    a.screens.drag.reset();
    d.release();
    a.screens.menu_art = art;
    a.view.camera_follows = true;
    d.game().avatar = AvatarState{};
    d.game().scripts->machine.avatar_in_stasis = false;
  }
}

TEST_F(Drag, TheFreeCameraPansUnderADragOfTheMap) {
  a.view.camera_follows = false;
  const auto camera = a.view.camera;
  // The same press on the key would start a drag if the camera followed the Avatar; here the 20
  // pixels move the camera instead.
  d.lift(kKey, 20, 0);
  EXPECT_FALSE(a.screens.drag);
  EXPECT_NE(a.view.camera, camera);
}

TEST_F(Drag, TheGamesRefusalToLetAnItemBeTakenIsToastedOnceAndNoDragStarts) {
  // A floor tile cannot be moved; a key beyond the Avatar's reach cannot
  // be had.
  const ItemNumber far_key = d.lay(art::kKey, 880, 880);
  // The tile at the corner of the floor field, well away from the chest and the key.
  const auto tile = d.find(art::kFloor, 512, 512);
  ASSERT_TRUE(tile);
  struct Case {
    ItemNumber pressed;
    std::string_view sentence;
  };
  for (const Case& c :
       {Case{*tile, "You can't move that."}, Case{far_key, "You can't reach that."}}) {
    SCOPED_TRACE(c.sentence);
    d.lift(c.pressed, 10, 0);
    EXPECT_FALSE(a.screens.drag);
    EXPECT_TRUE(d.toast_reads(c.sentence));
    // With the first toast gone, a toast after the second move could only come from asking the
    // game again.
    a.services.text->elements.clear();
    d.move_by(10, 0);
    EXPECT_FALSE(d.toast()) << "the candidate asks once";
    d.release();
    EXPECT_FALSE(d.toast()) << "and the release is no click";
  }
  EXPECT_FALSE(d.toast_reads("It won't go there.")) << "the toasts tell sentences apart";
}

// A finger on an item it may pick up is a drag, not a walk; on an item the
// game will not let go (a floor tile) it walks as on the bare floor.
TEST_F(Drag, AFingerWalksOnlyWhereItWouldPickNothingUp) {
  using shell::event::Touch;
  using shell::event::TouchPhase;
  const auto tile = d.find(art::kFloor, 512, 512);
  ASSERT_TRUE(tile);
  struct Case {
    const char* what;
    ItemNumber item;
    bool walks;
  };
  for (const Case& c : {Case{"the key", kKey, false}, Case{"a floor tile", *tile, true}}) {
    SCOPED_TRACE(c.what);
    d.aim_at(c.item);
    const PointerPoint at = a.pointer.pointer;
    d.send(Touch{TouchPhase::Started, 1, at.x, at.y});
    // Both items become a candidate at the touch, even the tile that cannot be moved; only
    // touch_walk tells the two apart.
    EXPECT_EQ(a.screens.drag_candidate.has_value(), true);
    EXPECT_EQ(a.touch.touch_walk, c.walks);
    // The finger lifts where it came down, so no drag starts and the next case begins without a
    // touch in progress.
    d.send(Touch{TouchPhase::Ended, 1, at.x, at.y});
  }
}

TEST_F(Drag, OnTheFloorTheItemLandsWhereItsPictureWasLetGo) {
  const ScreenPoint before = screen_point(d.record(kKey));
  d.lift(kKey, 16, 4);
  // Together with the lift the pointer has now moved 16 + 34 = 50 pixels right and 4 - 42 = -38
  // down, the figures compared at the end.
  d.move_by(34, -42);  // clear of the chest, onto the floor
  const controls::ExactPointer at = controls::exact_pointer(a);
  ASSERT_TRUE(a.screens.drag);
  // The grab offset has to be copied before the release, because the drop clears the drag that
  // holds it.
  const auto grab = a.screens.drag->grab;
  d.release();
  EXPECT_FALSE(a.screens.drag);
  EXPECT_FALSE(d.toast());
  const StoredItem after = d.record(kKey);
  EXPECT_EQ(d.item(kKey).holder.kind, holder::kWorld);
  EXPECT_EQ(after.z, 0) << "the floor's top";
  // The item's own point belongs where the pointer is, less the offset at which the item was
  // grabbed, rounded down to a whole world-screen pixel. Rounding down also holds for negative
  // coordinates, where a plain cast would round towards zero.
  const ScreenPoint landed{static_cast<std::int64_t>(std::floor(at.wx - grab.x)),
                           static_cast<std::int64_t>(std::floor(at.wy - grab.y))};
  EXPECT_EQ(screen_point(after), landed);
  const double zoom = controls::view_zoom(a);
  // The pointer moved in window pixels and the item in world-screen pixels, hence the division: at
  // a zoom of 2, 50 and -38 would become 25 and -19. Rounding to whole pixels can shift either
  // side, so one pixel is allowed.
  EXPECT_NEAR(static_cast<double>(landed.x - before.x), 50 / zoom, 1.0);
  EXPECT_NEAR(static_cast<double>(landed.y - before.y), -38 / zoom, 1.0);
}

TEST_F(Drag, OntoAContainerOfTheMapTheItemGoesInside) {
  d.lift(kKey, 10, 0);
  d.aim_at(kChest);
  // A move of nothing still sends a pointer event, so the app handles the spot the pointer was
  // just aimed at before the button goes up.
  d.move_by(0, 0);
  d.release();
  EXPECT_FALSE(d.toast());
  const Item& key = d.item(kKey);
  EXPECT_EQ(key.holder.parent, kChest);
  // The chest has no window open here, so no drop point inside it is given, and the key gets the
  // place (20, 20).
  EXPECT_EQ(key.stored.x, 20);
  EXPECT_EQ(key.stored.y, 20);
}

TEST_F(Drag, RefusedDropsShowTheSentenceAndLeaveTheItemWhereItWas) {
  const ItemNumber far_chest = d.lay(art::kChest, 880, 880);
  struct Case {
    const char* what;
    void (*aim)(DragGame&, ItemNumber);
    std::string_view sentence;
  };
  const Case cases[] = {
      {"nothing under the pointer", [](DragGame& g, ItemNumber) { g.point_at(-4000, -4000); },
       "It won't go there."},
      {"a chest out of reach", [](DragGame& g, ItemNumber chest) { g.aim_at(chest); },
       "You can't reach that."},
  };
  // The whole record is kept, so a refused drop that altered any compared field, not just the
  // position, would show.
  const StoredItem before = d.record(kKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The toast of the case before would otherwise still be there and could be taken for this
    // one's.
    a.services.text->elements.clear();
    d.lift(kKey, 10, 0);
    c.aim(d, far_chest);
    d.move_by(0, 0);
    d.release();
    EXPECT_TRUE(d.toast_reads(c.sentence));
    EXPECT_EQ(d.record(kKey), before);
    EXPECT_EQ(d.item(kKey).holder.kind, holder::kWorld);
  }
}

TEST_F(Drag, OntoAStackWithinReachTheItemMergesAtOnce) {
  // For coins the quality is their number. A single coin leaves nothing to choose, so no slider
  // comes between the release and the merge.
  const ItemNumber coin = d.lay(art::kCoins, 680, 620, 0, 1);
  const ItemNumber stack = d.lay(art::kCoins, 660, 700, 0, 20);
  d.lift(coin, 10, 0);
  d.aim_at(stack);
  d.move_by(0, 0);
  // The target is asked for while the coin is still held; after the merge its number no longer
  // names an item.
  EXPECT_EQ(controls::stack_target(a, coin), stack);
  EXPECT_FALSE(a.pointer.cursor_override);
  d.release();
  EXPECT_FALSE(d.toast());
  EXPECT_EQ(d.record(stack).quality, 21);
  EXPECT_EQ(world::find(d.game().world, coin), nullptr) << "merged away";
}

TEST_F(Drag, AStackLetGoOnAnotherAsksTheSliderHowManyFirst) {
  const ItemNumber stack = d.lay(art::kCoins, 680, 620, 0, 20);
  const ItemNumber other = d.lay(art::kCoins, 660, 700, 0, 3);
  // The cancelled round comes first because it leaves both stacks as they were, so the accepted
  // one also starts from 20 and 3.
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    d.lift(stack, 10, 0);
    d.aim_at(other);
    d.move_by(0, 0);
    d.release();
    ASSERT_TRUE(a.screens.slider);
    const SliderState& s = *a.screens.slider;
    EXPECT_EQ(s.purpose, controls::kSplitOntoItem);
    EXPECT_EQ(s.target.item, other);
    EXPECT_EQ(s.moved_item, stack);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, 20);
    EXPECT_EQ(s.value, 20);
    EXPECT_EQ(d.record(other).quality, 3) << "nothing moves before the answer";
    // The count is given both on the slider and in the answer. Accepted, 7 coins change stacks: 3
    // + 7 = 10 and 20 - 7 = 13.
    a.screens.slider->value = 7;
    controls::answer_request(a, SliderAnswer{accepted, 7});
    EXPECT_FALSE(a.screens.slider);
    EXPECT_EQ(d.record(other).quality, accepted ? 10 : 3);
    EXPECT_EQ(d.record(stack).quality, accepted ? 13 : 20);
  }
}

TEST_F(Drag, ThePointerShowsWhetherTheItemIsSetDownThrownOrRefused) {
  d.lift(kKey, 10, 0);
  ASSERT_TRUE(a.screens.drag);
  struct Case {
    const char* what;
    // Screen coordinates as screen_point makes them, not map coordinates. On the floor's top at
    // height 0, (40, 150) is the map point (680, 520) and (40, 210) is (920, 760), against the
    // Avatar's (600, 640).
    std::int64_t sx;
    std::int64_t sy;
    // No value means that the pointer keeps its usual look.
    std::optional<std::uint32_t> cursor;
    bool ghost;
  };
  // Screen points of the floor: (40, 150) near the Avatar, (40, 210) past
  // arm's length; far off the map nothing lies.
  const Case cases[] = {
      {"the floor nearby", 40, 150, std::nullopt, true},
      {"the floor farther away", 40, 210, controls::kThrowCursor, true},
      {"nothing", -4000, -4000, controls::kRefusedCursor, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.move_to_world(c.sx, c.sy);
    // Cleared after the move, so that the flag read below can only have been set by drag_preview.
    a.frame.dirty = false;
    controls::drag_preview(a);
    EXPECT_EQ(a.pointer.cursor_override, c.cursor);
    ASSERT_EQ(a.screens.drop_preview.has_value(), c.ghost);
    if (c.ghost) {
      const auto points = controls::drop_points(a, a.screens.drag->grab);
      EXPECT_EQ(*a.screens.drop_preview,
                (DropPreview{PreviewLayer::World, static_cast<double>(points.world.x),
                             static_cast<double>(points.world.y)}));
    }
    EXPECT_TRUE(a.frame.dirty) << "it changed";
    // The second call sees the same pointer and the same drag. It must not ask for a frame, or a
    // drag held still would redraw without end.
    a.frame.dirty = false;
    controls::drag_preview(a);
    EXPECT_FALSE(a.frame.dirty) << "nothing changed";
  }
  // The pointer is still off the map from the last case, so this drop is a refused one, and even
  // that has to clear the override.
  d.release();
  EXPECT_FALSE(a.pointer.cursor_override) << "the drop clears the pointer";
  EXPECT_FALSE(a.screens.drop_preview);
}

// Between frames the idle pass moves the ghost with the pointer and asks
// for the frame that shows it, rather than waiting for the slow redraw.
TEST_F(Drag, TheGhostFollowsThePointerAtTheNextIdlePass) {
  d.lift(kKey, 10, 0);
  ASSERT_TRUE(a.screens.drag);
  d.move_to_world(40, 150);
  // The first pass creates the ghost, so that the second has one to move.
  app::about_to_wait(a, d.loop);
  ASSERT_TRUE(a.screens.drop_preview);
  a.frame.dirty = false;  // as the frame that drew it leaves it
  // Counted after the first pass, so the redraws that the lift and the first ghost asked for are
  // left out.
  const int before = d.loop.window->redraws;
  // Only a millisecond goes by, which leaves the pointer's move as the reason for the new frame.
  d.clock->advance_ms(1);
  d.move_to_world(44, 152);
  app::about_to_wait(a, d.loop);
  const auto points = controls::drop_points(a, a.screens.drag->grab);
  EXPECT_EQ(a.screens.drop_preview,
            (DropPreview{PreviewLayer::World, static_cast<double>(points.world.x),
                         static_cast<double>(points.world.y)}));
  EXPECT_EQ(d.loop.window->redraws, before + 1) << "the moved ghost is drawn at once";
}

TEST_F(Drag, TheInputResetEndsADragWithoutADrop) {
  const StoredItem before = d.record(kKey);
  d.lift(kKey, 10, 0);
  // This sets the pointer without sending an event, so the preview is called by hand to put up the
  // refused cursor that the reset must take away.
  d.point_at(-4000, -4000);
  controls::drag_preview(a);
  ASSERT_TRUE(a.pointer.cursor_override);
  d.send(shell::event::Focused{false});
  EXPECT_FALSE(a.screens.drag);
  EXPECT_FALSE(a.pointer.cursor_override);
  // The pointer is still off the map: had the drag outlived the loss of focus, this release would
  // be a refused drop and show a toast.
  d.release();
  EXPECT_EQ(d.record(kKey), before);
  EXPECT_FALSE(d.toast());
}

TEST_F(Drag, TheGhostRemapsTheCanvasUnderTheItemsPictureAroundItsOwnPoint) {
  // A canvas of one colour that no palette entry matches: the remap turns
  // what lies under the picture into a palette colour and leaves the rest.
  Bytes pixels(64 * 64 * 4, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 1;
    pixels[i + 1] = 254;
    pixels[i + 2] = 3;
    pixels[i + 3] = 255;
  }
  // Copied before anything is drawn, to compare each pixel with later.
  const Bytes blank = pixels;
  auto canvas = canvas::make(pixels, 64, 64);
  ASSERT_TRUE(canvas);
  SpriteCache cache = sprite::cache_new();
  // Both 30.4 and 29.6 round to 30, the point around which the bounds at the end are worked out.
  controls::draw_dragged(*canvas, cache, d.game(), kKey, 30.4, 29.6);
  // The bounds start inside out, so if no pixel changes left stays 64 and right -1, and the check
  // after the loops fails.
  std::int32_t left = 64, right = -1, top = 64, bottom = -1;
  for (std::int32_t y = 0; y < 64; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 64 + x) * 4;
      if (std::equal(pixels.begin() + i, pixels.begin() + i + 4, blank.begin() + i)) continue;
      EXPECT_EQ(pixels[i + 3], 255) << "alpha is kept";
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_LE(left, right) << "something was remapped";
  const StoredItem key = d.record(kKey);
  const SpriteRef sprite =
      sprite::cache_get(cache,
                        SpriteSource{d.game().data->shapes, d.game().data->palette,
                                     d.game().data->transforms, d.game().data->shape_info},
                        key.shape, key.frame, false);
  ASSERT_TRUE(sprite);
  // The hotspot is the pixel of the picture that falls on (30, 30). With a hotspot of 4 and a
  // width of 10, for example, the changed columns must lie within 26 to 35. The picture need not
  // fill its rectangle, so only the limits are checked.
  EXPECT_GE(left, 30 - sprite->hotspot_x);
  EXPECT_GE(top, 30 - sprite->hotspot_y);
  EXPECT_LT(right, 30 - sprite->hotspot_x + static_cast<std::int32_t>(sprite->width));
  EXPECT_LT(bottom, 30 - sprite->hotspot_y + static_cast<std::int32_t>(sprite->height));
}

}  // namespace
