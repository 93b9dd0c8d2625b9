/*
 * Checks how the game's mouse cursors are loaded, scaled, cached and chosen. A made-up shape file
 * is written to a temporary folder and loaded into a CursorSet, which os_cursor then turns into
 * system cursors on a fake window that records each cursor made and each one set. Comparing those
 * two records shows when the cache served and when a cursor was rebuilt. The later tests cover the
 * cursor drawn in software, the choice of frame from the state of play, and the idle pass that
 * puts these together.
 */
#include "tqview/src/ui/input/cursors.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/shell_harness.hpp"

namespace {

using support::FramePicture;
using support::MadeCursor;
using support::write_file;

constexpr std::uint32_t kEmptyFrame = 7;
constexpr std::uint32_t kOffCorner = 3;  // hot spot left of and above the picture

// 41 frames: frame k is 2 x 2 of colour k + 1 with its hot spot at (1, 1),
// except frame 18 (6 x 5, hot spot (4, 3)), frame 40 (3 x 3, hot spot
// (2, 1)), an empty frame 7 and frame 3 with a hot spot outside it.
Bytes cursor_shape() {
  support::ShapeWriter s;
  for (std::uint32_t k = 0; k < 41; ++k) {
    if (k == kEmptyFrame) {
      s.add_empty();
      continue;
    }
    // Colour k + 1 differs for each frame and is never 0. The offsets are the hot spot, counted
    // from the picture's top left corner.
    FramePicture p = FramePicture::solid(2, 2, static_cast<std::uint8_t>(k + 1));
    p.x_offset = 1;
    p.y_offset = 1;
    if (k == 18) {
      p = FramePicture::solid(6, 5, 19);
      // One odd pixel in the corner lets the scaling test see how far a single source pixel
      // spreads.
      p.set(0, 0, 100);
      p.x_offset = 4;
      p.y_offset = 3;
    } else if (k == 40) {
      p = FramePicture::solid(3, 3, 41);
      p.x_offset = 2;
      p.y_offset = 1;
    } else if (k == kOffCorner) {
      p.x_offset = -2;
      p.y_offset = 0;
    }
    s.add(p);
  }
  return s.build();
}

Palette grey_ramp() {
  Palette p;
  // Index i becomes grey i, so a pixel's red byte in a finished cursor is the colour index it came
  // from.
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) p.rgba[4 * i + c] = static_cast<std::uint8_t>(i);
    p.rgba[4 * i + 3] = 255;
  }
  return p;
}

class Cursors : public ::testing::Test {
 protected:
  Cursors() {
    // The name is in mixed case here and in capitals in the broken-file test. Both are found, so
    // the lookup must go on ignoring case.
    write_file(dir / "Static/TQMouse.shp", cursor_shape());
    auto loaded = mouse::load_cursors(dir.path(), grey_ramp(), errors);
    EXPECT_TRUE(loaded);
    set = std::move(*loaded);
  }
  void show(std::uint32_t frame, std::uint32_t scale, bool smooth = false) {
    // The `true` asks for the game's own cursor; with `false` in its place the system arrow is
    // set, whatever the frame.
    mouse::os_cursor(set, window, true, frame, scale, smooth);
  }
  support::TempDir dir;
  std::ostringstream errors;
  CursorSet set;
  support::FakeWindow window;
};

TEST_F(Cursors, LoadTheShapeWithAnEmptyCacheAndSayWhyABrokenOneIsNot) {
  EXPECT_EQ(set.frames.size(), 41u);
  // The cache has one slot for each frame, and scale 0 marks that nothing has been built yet.
  EXPECT_EQ(set.cache.size(), 41u);
  EXPECT_EQ(set.cache_scale, 0u);
  EXPECT_FALSE(set.current);
  EXPECT_EQ(set.colours.rgba[4 * 9], 9);
  EXPECT_EQ(errors.str(), "");

  support::TempDir none;
  EXPECT_FALSE(mouse::load_cursors(none.path(), Palette{}, errors));
  EXPECT_EQ(errors.str(), "") << "a missing file is silent";
  write_file(none / "STATIC/TQMOUSE.SHP", Bytes{1, 2});
  EXPECT_FALSE(mouse::load_cursors(none.path(), Palette{}, errors));
  // rfind with a start position of 0 can match only at the front, so this tests that the message
  // begins with the prefix.
  EXPECT_EQ(errors.str().rfind("no game cursors: ", 0), 0u) << errors.str();
}

TEST_F(Cursors, ASystemCursorIsMadeOnceAtTheScaleWithItsHotSpotScaled) {
  show(18, 2);
  ASSERT_EQ(window.cursors_made.size(), 1u);
  const MadeCursor& made = *window.cursors_made[0];
  EXPECT_EQ(made.picture.width, 12u);
  EXPECT_EQ(made.picture.height, 10u);
  EXPECT_EQ(made.hot_x, 8);
  EXPECT_EQ(made.hot_y, 6);
  EXPECT_EQ(made.picture.pixels[0], 100) << "colours through the palette";
  // Four bytes make a pixel. At scale 2 the marked corner covers pixels 0 and 1, and pixel 2, at
  // byte 8, is back to the frame's own colour 19.
  EXPECT_EQ(made.picture.pixels[4], 100) << "enlarged by nearest neighbour";
  EXPECT_EQ(made.picture.pixels[8], 19);
  ASSERT_EQ(window.cursor_sets.size(), 1u);
  EXPECT_EQ(window.cursor_sets[0], &made);

  show(18, 2);
  EXPECT_EQ(window.cursor_sets.size(), 1u) << "what is shown is not set again";
  mouse::os_cursor(set, window, false, 0, 2, false);
  show(18, 2);
  EXPECT_EQ(window.cursors_made.size(), 1u) << "the cached cursor serves again";
  // The three sets are the first showing, the arrow, and the return to the cached cursor. The
  // repeated call in between added none.
  ASSERT_EQ(window.cursor_sets.size(), 3u);
  EXPECT_EQ(window.cursor_sets[1], nullptr) << "the system arrow";
  EXPECT_EQ(window.cursor_sets[2], &made);
}

TEST_F(Cursors, AScaleChangeFromTwoToThreeRebuildsTheCursor) {
  show(18, 2);
  show(18, 3);
  ASSERT_EQ(window.cursors_made.size(), 2u);
  const MadeCursor& made = *window.cursors_made[1];
  EXPECT_EQ(made.picture.width, 18u);
  EXPECT_EQ(made.hot_x, 12);
  EXPECT_EQ(made.hot_y, 9);
  EXPECT_EQ(window.cursor_sets.back(), &made);
  // The smooth look rebuilds too, with xBRZ: its cursor differs.
  show(18, 3, true);
  // The scale is still 3, so it is the change of look alone that makes a third cursor.
  ASSERT_EQ(window.cursors_made.size(), 3u);
  EXPECT_NE(window.cursors_made[2]->picture.pixels, made.picture.pixels);
}

TEST_F(Cursors, TheScaleIsKeptWithinOneToSix) {
  struct Row {
    std::uint32_t scale, width;
  };
  // Frame 18 is 6 wide, so the width gives the scale used: 0 is raised to 1 and gives 6, and 40 is
  // lowered to 6 and gives 36.
  for (const Row r : {Row{0, 6}, Row{1, 6}, Row{6, 36}, Row{40, 36}}) {
    support::FakeWindow w;
    mouse::os_cursor(set, w, true, 18, r.scale, false);
    ASSERT_EQ(w.cursors_made.size(), 1u) << r.scale;
    EXPECT_EQ(w.cursors_made[0]->picture.width, r.width) << r.scale;
  }
}

TEST_F(Cursors, AnEmptyOrMissingFrameShowsTheSystemArrow) {
  // Frame 41 is one past the last, and 4000000000 is too large for a signed 32-bit index.
  for (const std::uint32_t frame : {kEmptyFrame, 41u, 4000000000u}) {
    show(frame, 2);
    EXPECT_EQ(window.cursor_sets.back(), nullptr) << frame;
  }
  EXPECT_TRUE(window.cursors_made.empty());
  show(kOffCorner, 2);
  ASSERT_EQ(window.cursors_made.size(), 1u);
  EXPECT_EQ(window.cursors_made[0]->hot_x, 0) << "an offset below 1 is the corner";
  EXPECT_EQ(window.cursors_made[0]->hot_y, 0);
}

TEST_F(Cursors, TheSoftwareCursorIsTheFrameAtTheOverlayScale) {
  const auto sprite = mouse::draw_cursor(set, 18, 3);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->width, 18u);
  EXPECT_EQ(sprite->height, 15u);
  EXPECT_EQ(sprite->hotspot_x, 12);
  EXPECT_EQ(sprite->hotspot_y, 9);
  EXPECT_FALSE(mouse::draw_cursor(set, kEmptyFrame, 3));
  EXPECT_FALSE(mouse::draw_cursor(set, 41, 3));
  // A scale of 0 counts as 1 here too, so the sprite keeps the frame's own width.
  EXPECT_EQ(mouse::draw_cursor(set, 18, 0)->width, 6u);
}

TEST(CursorChoice, PickTheFrameFromWhatAClickWouldDo) {
  using mouse::CursorFacts;
  const mouse::PointerWalk right_fast{2, 2};
  struct Row {
    CursorFacts facts;
    CursorWanted wanted;
  };
  // Without combat, the walk frame is 8 times the second value plus the first: {2, 2} gives 18 and
  // {7, 1} gives 15. The rows also fix the precedence: busy wins over picking a target, picking
  // over the override frame, and the override over walking. Combat changes the frame only while
  // there is a walk; alone it leaves the system arrow.
  const Row rows[] = {
      {{.walk = right_fast}, {true, 18}},
      {{.walk = mouse::PointerWalk{0, 0}}, {true, 0}},
      {{.walk = mouse::PointerWalk{7, 1}}, {true, 15}},
      {{.walk = right_fast, .in_combat = true}, {true, 27}},
      {{.picking_target = true, .override_frame = 50, .walk = right_fast}, {true, 34}},
      {{.override_frame = 50, .walk = right_fast}, {true, 50}},
      {{.in_combat = true}, {false, 0}},
      {{.picking_target = true, .busy = true}, {true, 40}},
      {{.busy = true}, {true, 40}},
  };
  for (const Row& r : rows) EXPECT_EQ(mouse::choose_cursor(r.facts), r.wanted) << r.wanted.frame;
}

// The idle pass: the system pointer shown once for the mouse, the busy
// wait's frame 40, rebuilt at the next pass after a scale change; a
// controller hides the pointer and draws the cursor itself.
TEST_F(Cursors, TheIdlePassSetsThePointerAndFollowsTheScale) {
  support::ShellRig rig;
  rig.a.pointer.cursors = set;
  rig.a.view.interface_scale = 2;
  // Frame 40 has its hot spot at (2, 1), so scale 2 must give (4, 2) and scale 3 must give (6, 3).
  // The pass runs twice to show that the second one neither shows the pointer nor makes a cursor
  // again.
  rig.a.pointer.busy_until = rig.clock->now() + std::chrono::milliseconds(300);
  app::about_to_wait(rig.a, rig.loop);
  app::about_to_wait(rig.a, rig.loop);
  const auto& w = *rig.loop.window;
  EXPECT_EQ(w.pointer_shows, std::vector<bool>{true});
  ASSERT_EQ(w.cursors_made.size(), 1u);
  EXPECT_EQ(w.cursors_made[0]->hot_x, 4);
  EXPECT_EQ(w.cursors_made[0]->hot_y, 2);

  rig.a.view.interface_scale = 3;
  app::about_to_wait(rig.a, rig.loop);
  ASSERT_EQ(w.cursors_made.size(), 2u);
  EXPECT_EQ(w.cursors_made[1]->hot_x, 6);
  EXPECT_EQ(w.cursors_made[1]->hot_y, 3);
  EXPECT_EQ(w.cursor_sets.back(), w.cursors_made[1].get());

  // 400 ms is past the 300 ms wait, and with nothing else to show the choice falls back to the
  // system arrow.
  rig.clock->advance_ms(400);
  app::about_to_wait(rig.a, rig.loop);
  EXPECT_EQ(w.cursor_sets.back(), nullptr) << "the busy wait is over";
  EXPECT_FALSE(rig.a.pointer.software_cursor);

  rig.a.pointer.pointer_mode = kPointerController;
  // The flag is cleared first, so finding it set afterwards proves that this pass asked for a new
  // frame. A cursor drawn in software appears only when the overlay is drawn again.
  rig.a.frame.dirty = false;
  app::about_to_wait(rig.a, rig.loop);
  EXPECT_EQ(rig.a.pointer.software_cursor, mouse::kPlainPointer);
  EXPECT_TRUE(rig.a.frame.dirty);
  EXPECT_EQ(w.pointer_shows, (std::vector<bool>{true, false}));
}

}  // namespace
