/*
 * Checks how the camera is put back after a game is replaced. The first two tests feed
 * recentred_camera directly: with a focus it projects the world point to the screen, without one
 * it takes the middle of the given bounds. The fixture tests then fill an App with leftovers of
 * play, call reset_view once and look at what is left, so a value must be made stale before the
 * call for its check to mean anything.
 */
#include "tqview/src/ui/view/view_reset.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/camera.hpp"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ViewReset, ProjectsTheFocusWithEachDivisionTruncatingOnItsOwn) {
  struct Case {
    WorldPoint focus;
    std::array<float, 2> camera;
  };
  // The expected pair is x/4 - y/4 and x/8 + y/8 - z in whole numbers: {-9, -9, -2} gives -2 + 2
  // and -1 - 1 + 2, both 0. In the last row the second value is 268435455 twice plus 2147483648,
  // so the sum needs a wider type than the coordinates have.
  const Case cases[] = {
      {{100, 37, 5}, {16, 11}},  // 25 - 9, 12 + 4 - 5
      {{7, -1, 0}, {1, 0}},      // rounding down would give 2, -1
      {{-5, 3, 0}, {-1, 0}},     // (-5 + 3) / 4 would give 0
      {{-9, -9, -2}, {0, 0}},
      {{kMax, kMax, kMin}, {0, 2684354558.0f}},  // past 32 bits on the way
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::recentred_camera(c.focus, ScreenBounds{}), c.camera)
        << c.focus.x << "," << c.focus.y << "," << c.focus.z;
  }
}

TEST(ViewReset, TakesTheMiddleOfTheBoundsWithoutAFocus) {
  struct Case {
    ScreenBounds bounds;
    std::array<float, 2> camera;
  };
  // Each side is (min + max) / 2: 10 + 31 = 41 gives 20, and 20 + 41 = 61 gives 30. The kMin row
  // adds two values whose sum does not fit in 32 bits, so the addition has to be widened before
  // the halving.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0}},
      {{-5, -7, 2, 4}, {-1, -1}},  // -3/2 and -3/2 truncate toward zero
      {{10, 20, 31, 41}, {20, 30}},
      {{kMin, kMin, kMin, kMin}, {-2147483648.0f, -2147483648.0f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::recentred_camera(std::nullopt, c.bounds), c.camera) << c.bounds.min_x;
  }
}

// Gives each test an App with a built game and audio already in place; game() dereferences the
// game without a check and relies on the constructor for that.
class ViewResetApp : public ::testing::Test {
 protected:
  ViewResetApp() {
    a.services.game.emplace(support::GameBuilder().scripts().build());
    a.services.audio.emplace();
  }
  Game& game() { return *a.services.game; }
  App a;
};

TEST_F(ViewResetApp, CentresTheCameraOnItsRestingPointAndDropsTheInterfacesLists) {
  game::camera::rest_at(game().camera, {100, 37, 5});
  a.view.camera = {999, 999};
  a.view.camera_history.history.emplace(1, CameraSample{0.1f, 1, 1});
  a.view.camera_height = 40;
  a.screens.gumps.windows.push_back({10, 10, 3, 300});
  a.pointer.left_press = MousePress{};
  a.pointer.panning = true;
  a.screens.drag = DragState{300, {1, 2}};
  // The two options are set to opposite values so that the checks below show each one carried into
  // the game: cheats to the script machine, climbing to the world as 0.
  a.options.cheats = true;
  a.options.climbing_classic = false;
  a.frame.dirty = false;

  ui::reset_view(a);
  EXPECT_EQ(a.view.camera, (std::array<float, 2>{16, 11}));
  EXPECT_FALSE(a.view.camera_history.history);
  EXPECT_FALSE(a.view.camera_height) << "a new game's height is not eased from the old one";
  EXPECT_TRUE(a.screens.gumps.windows.empty());
  EXPECT_FALSE(a.pointer.left_press);
  EXPECT_FALSE(a.pointer.panning);
  EXPECT_FALSE(a.screens.drag);
  EXPECT_TRUE(a.frame.dirty);
  EXPECT_TRUE(game().scripts->machine.cheat_allowed);
  EXPECT_EQ(game().world.classic_climbing, 0);
  // The camera rests: nobody steers the Avatar, so it does not follow.
  EXPECT_FALSE(a.view.camera_follows);
}

// A click's look waits for a possible second click; a quick load in that
// time must not look at, or use, the same number in the loaded world.
TEST_F(ViewResetApp, ForgetsTheClicksThatWaitForASecond) {
  const shell::Instant now = shell::Instant{} + std::chrono::hours(1);
  a.pointer.pending_look = PendingLook{300, now};
  a.pointer.clicks.last_world_click = ItemClick{300, now};
  a.pointer.clicks.last_window_click = ItemClick{301, now};
  ui::reset_view(a);
  EXPECT_FALSE(a.pointer.pending_look);
  EXPECT_FALSE(a.pointer.clicks.last_world_click);
  EXPECT_FALSE(a.pointer.clicks.last_window_click);
}

TEST_F(ViewResetApp, UsesThePaintersBoundsWhenTheFollowedItemIsNotOnTheMap) {
  game::camera::follow(game().camera, 1);  // the builder's Game has no Avatar
  a.view.camera = {999, 999};
  ui::reset_view(a);
  // The bounds are read after the reset, so the camera check alone would also hold for bounds
  // nobody had filled; the count of rectangles shows that they were computed first.
  const ScreenBounds& b = a.services.painter.bounds;
  EXPECT_EQ(a.view.camera, ui::recentred_camera(std::nullopt, b));
  EXPECT_NE(a.services.painter.rects_world, 0u);  // the rectangles were built
}

}  // namespace
