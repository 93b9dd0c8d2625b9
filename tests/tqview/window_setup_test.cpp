// Making the window and the presenter, resizes, and the automatic scale and
// zoom.
#include <gtest/gtest.h>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/auto_scale.hpp"

namespace {

using support::ShellRig;

// The rig has already been through resumed when it is constructed, so the first checks look at
// that call and the explicit one below is the second. It must find the window and presenter in
// place and make neither again. The pointer starts in the middle, half of 1280 x 800.
TEST(Resumed, MakesTheWindowAndPresenterOnce) {
  ShellRig rig;
  ASSERT_EQ(rig.loop.windows_made.size(), 1u);
  const auto& made = rig.loop.windows_made[0];
  EXPECT_EQ(made.title, "Veltmoorgate");
  EXPECT_EQ(made.logical_size, (shell::PixelSize{1280, 800}));
  EXPECT_EQ(rig.loop.presenters_made, 1);
  EXPECT_EQ(rig.a.pointer.pointer, (PointerPoint{640, 400}));
  EXPECT_EQ(rig.loop.window->redraws, 1);
  app::resumed(rig.a, rig.loop);
  EXPECT_EQ(rig.loop.windows_made.size(), 1u);
  EXPECT_EQ(rig.loop.presenters_made, 1);
  EXPECT_FALSE(rig.loop.exited);
}

TEST(Resumed, GoesFullScreenWhenTheSettingsSaySo) {
  // A plain FakeLoop and App are used here because the setting has to be in place before resumed
  // runs, which is too late with a ShellRig.
  support::FakeLoop loop;
  App a;
  a.services.settings_copy.fullscreen = true;
  app::resumed(a, loop);
  EXPECT_EQ(loop.window->fullscreen_calls, std::vector<bool>{true});
  EXPECT_TRUE(a.options.fullscreen);
}

TEST(Resumed, AFailureIsStoredWithItsCauseAndEndsTheLoop) {
  struct Case {
    bool window_fails;
    const char* cause;
  };
  for (const Case c : {Case{true, "no display"}, Case{false, "OpenGL 3.3 core unavailable"}}) {
    support::FakeLoop loop;
    (c.window_fails ? loop.window_failure : loop.presenter_failure) = c.cause;
    App a;
    // An error left from before must be replaced, not added to: the chain holds just the general
    // message and the cause.
    a.services.error = Error("an older error");
    app::resumed(a, loop);
    EXPECT_TRUE(loop.exited);
    ASSERT_TRUE(a.services.error.has_value());
    EXPECT_EQ(a.services.error->chain,
              (std::vector<std::string>{"window / GPU init failed", c.cause}));
    // Both pointers are empty in both cases, so a window is not kept when its presenter could not
    // be made.
    EXPECT_EQ(a.services.window, nullptr);
    EXPECT_EQ(a.services.presenter, nullptr);
  }
}

TEST(Resize, ReachesThePresenterOnlyWithBothSidesAboveZero) {
  ShellRig rig;
  rig.a.frame.dirty = false;
  // A size with a zero side, as a minimised window may report, is kept from the presenter but
  // still marks the frame for drawing.
  rig.send(shell::event::Resized{{0, 600}});
  rig.send(shell::event::Resized{{800, 0}});
  EXPECT_TRUE(rig.loop.presenter_log->resizes.empty());
  EXPECT_TRUE(rig.a.frame.dirty);
  rig.send(shell::event::Resized{{800, 600}});
  EXPECT_EQ(rig.loop.presenter_log->resizes, (std::vector<shell::PixelSize>{{800, 600}}));
}

TEST(Resize, WithoutAPresenterChangesNothingOnTheGpu) {
  support::FakeLoop loop;
  loop.presenter_failure = "no GPU";
  App a;
  app::resumed(a, loop);
  // The failed start leaves the presenter null, and events may still arrive before the loop ends;
  // a resize and a redraw must both get by without it.
  app::window_event(a, loop, shell::event::Resized{{800, 600}});
  app::window_event(a, loop, shell::event::RedrawRequested{});
  EXPECT_TRUE(loop.presenter_log->resizes.empty());
  EXPECT_EQ(loop.presenter_log->presents, 0);
}

TEST(CloseRequested, EndsTheLoop) {
  ShellRig rig;
  rig.send(shell::event::CloseRequested{});
  EXPECT_TRUE(rig.loop.exited);
  // No error is stored on an ordinary close, which tells it apart from a failed start that ends
  // the loop too.
  EXPECT_FALSE(rig.a.services.error.has_value());
}

// The window, its monitor and its scale factor, and the interface scale and
// zoom they give.
struct ScaleCase {
  shell::PixelSize window;
  std::optional<shell::PixelSize> monitor;
  double factor;
  std::uint32_t scale;
  float zoom;
};

TEST(AutoScale, FollowsTheScaleFactorAndAFullMonitor) {
  // Away from a full monitor, scale and zoom are twice the factor: 1.5 gives 3 for both. At 4.0
  // that is 8, which the zoom takes while the scale stops at 6. The first row's window fills its
  // monitor, so the scale comes from the height instead, and only the zoom stays at 2. In the last
  // row twice 0.5 would be 1, but both end at 2.
  const ScaleCase cases[] = {
      {{1920, 1080}, shell::PixelSize{1920, 1080}, 1.0, 4, 2.0f},  // 1080 / 266 = 4
      {{1280, 800}, shell::PixelSize{1920, 1080}, 1.0, 2, 2.0f},
      {{1920, 1080}, std::nullopt, 1.0, 2, 2.0f},                  // no monitor: the factor alone
      {{2560, 1440}, shell::PixelSize{2560, 1440}, 1.0, 2, 2.0f},  // a monitor above 1200
      {{1280, 800}, shell::PixelSize{1920, 1080}, 1.5, 3, 3.0f},
      {{1280, 800}, shell::PixelSize{1920, 1080}, 1.1, 2, 2.0f},
      {{1280, 800}, shell::PixelSize{1920, 1080}, 1.125, 2, 2.0f},  // a tie takes the smaller step
      {{1280, 800}, shell::PixelSize{1920, 1080}, 4.0, 6, 8.0f},
      {{3840, 2400}, shell::PixelSize{3840, 2400}, 0.5, 2, 2.0f},  // the window's least zoom
  };
  for (const auto& c : cases) {
    ShellRig rig;
    rig.loop.window->size = c.window;
    rig.loop.window->monitor = c.monitor;
    rig.loop.window->factor = c.factor;
    rig.a.options.auto_scale = true;
    rig.a.options.auto_zoom = true;
    // The starting values appear in no row's result, so each row passes only if all three were
    // written. The shown zoom must jump together with the target, or the view would glide to it.
    rig.a.view.interface_scale = 9;
    rig.a.view.shown_zoom = 0.5f;
    rig.a.view.target_zoom = 0.5f;
    app::auto_scale(rig.a);
    EXPECT_EQ(rig.a.view.interface_scale, c.scale) << c.window.width << " at " << c.factor;
    EXPECT_EQ(rig.a.view.target_zoom, c.zoom) << c.window.width << " at " << c.factor;
    EXPECT_EQ(rig.a.view.shown_zoom, c.zoom) << "no easing";
  }
}

TEST(AutoScale, LeavesValuesAloneWhileOffAndMarksOnlyChanges) {
  ShellRig rig;
  rig.loop.window->factor = 2.0;
  rig.a.view.interface_scale = 3;
  rig.a.frame.dirty = false;
  app::auto_scale(rig.a);
  EXPECT_EQ(rig.a.view.interface_scale, 3u);
  EXPECT_FALSE(rig.a.frame.dirty);
  rig.a.options.auto_scale = true;
  // Twice the factor 2.0 changes the scale from 3 to 4 and marks the frame. The repeat below finds
  // 4 already set and must leave the frame unmarked, or each call would force a redraw.
  app::auto_scale(rig.a);
  EXPECT_EQ(rig.a.view.interface_scale, 4u);
  EXPECT_TRUE(rig.a.frame.dirty);
  rig.a.frame.dirty = false;
  app::auto_scale(rig.a);
  EXPECT_FALSE(rig.a.frame.dirty);
}

TEST(AutoScale, RunsOnEveryResize) {
  ShellRig rig;
  rig.a.options.auto_zoom = true;
  // The fake window's size is changed along with the event because auto_scale reads the window
  // itself. The least zoom grows with it: 3840 x 2400 gives 2 and 5760 x 3600 gives 3, one for
  // each 1920 x 1200.
  rig.loop.window->size = {3840, 2400};
  rig.send(shell::event::Resized{{3840, 2400}});
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
  rig.loop.window->size = {5760, 3600};
  rig.send(shell::event::Resized{{5760, 3600}});
  EXPECT_EQ(rig.a.view.target_zoom, 3.0f);
}

}  // namespace
