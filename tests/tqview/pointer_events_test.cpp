// Pointer, buttons, wheel, touch and focus as the window reports them.
#include <gtest/gtest.h>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/touch_events.hpp"

namespace {

using app::KeyCode;
using shell::event::Button;
using shell::event::MouseButton;
using shell::event::PointerMoved;
using shell::event::Touch;
using shell::event::TouchPhase;
using support::ShellRig;

// A touch that started in the world at (100, 100), then the platform's
// mouse events.
struct TouchEcho : ::testing::Test {
  ShellRig rig;
  // The touch starts and ends at one instant of the rig's clock, so the half second in which mouse
  // events count as its echo runs from here.
  TouchEcho() {
    rig.send(Touch{TouchPhase::Started, 7, 100, 100});
    rig.send(Touch{TouchPhase::Ended, 7, 100, 100});
    // A marker away from the touch: a move that is ignored leaves it as it is, and one that is
    // handled overwrites it.
    rig.a.pointer.pointer = {1, 1};
  }
};

TEST_F(TouchEcho, MovesAndButtonsNearTheTouchAreIgnoredForHalfASecond) {
  rig.clock->advance_ms(499);
  rig.send(PointerMoved{101.2, 101.2});  // 1.7 px away
  EXPECT_EQ(rig.a.pointer.pointer, (PointerPoint{1, 1}));
  EXPECT_EQ(rig.a.pointer.raw_pointer, (PointerPoint{101.2, 101.2})) << "the raw point is kept";
  EXPECT_TRUE(rig.a.touch.touch_active);
  // A button event brings no position of its own. The raw point kept above, 1.7 px from the touch,
  // is what makes this press an echo as well.
  rig.send(Button{MouseButton::Left, true});
  EXPECT_FALSE(rig.a.pointer.left_held);
}

// Each case breaks just one of the two conditions, exactly at its limit: 102.0 is 2 px away though
// only 100 ms have passed, and 100.0 is the very spot of the touch but 500 ms later. Neither limit
// belongs to the echo.
TEST_F(TouchEcho, MovesTwoPixelsAwayOrLaterAreHandled) {
  struct Case {
    int after_ms;
    double x;
  };
  for (const Case c : {Case{100, 102.0}, Case{500, 100.0}}) {
    // A handled move and press change the pointer, the mode and the held button, so every case
    // needs a rig that has seen only the touch.
    ShellRig fresh;
    fresh.send(Touch{TouchPhase::Started, 7, 100, 100});
    fresh.send(Touch{TouchPhase::Ended, 7, 100, 100});
    fresh.clock->advance_ms(c.after_ms);
    // Starts from the controller so that the change to the mouse can be seen.
    fresh.a.pointer.pointer_mode = kPointerController;
    fresh.send(PointerMoved{c.x, 100});
    EXPECT_EQ(fresh.a.pointer.pointer, (PointerPoint{c.x, 100})) << c.after_ms;
    EXPECT_EQ(fresh.a.pointer.pointer_mode, kPointerMouse);
    EXPECT_FALSE(fresh.a.touch.touch_active) << "the mouse hides the touch buttons";
    fresh.send(Button{MouseButton::Left, true});
    EXPECT_TRUE(fresh.a.pointer.left_held) << c.after_ms;
  }
}

// The first move is some 283 px away and is handled, the second is half a pixel away and is not.
// The press is then ignored because it is measured from (100.5, 100); measured from the handled
// pointer at (300, 300) it would be held.
TEST_F(TouchEcho, AButtonIsTestedAgainstTheLastReportedPointer) {
  rig.send(PointerMoved{300, 300});
  rig.send(PointerMoved{100.5, 100});  // an echo: ignored, but remembered
  rig.send(Button{MouseButton::Right, true});
  EXPECT_FALSE(rig.a.pointer.right_held);
}

TEST(FocusLoss, ReleasesHeldKeysAndButtons) {
  ShellRig rig;
  rig.key(KeyCode::KeyW);
  rig.key(KeyCode::ArrowLeft);
  rig.send(Button{MouseButton::Left, true});
  rig.send(Button{MouseButton::Right, true});
  // Panning and holding are set by hand, since they too must end with the focus and not only the
  // keys and buttons that were pressed through events.
  rig.a.pointer.panning = true;
  rig.a.pointer.holding = true;
  rig.send(shell::event::Focused{false});
  EXPECT_FALSE(rig.a.input.focused);
  EXPECT_TRUE(rig.a.input.held_keys.empty());
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_FALSE(rig.a.pointer.right_held);
  EXPECT_FALSE(rig.a.pointer.panning);
  EXPECT_FALSE(rig.a.pointer.holding);
  rig.send(shell::event::Focused{true});
  EXPECT_TRUE(rig.a.input.focused);
}

TEST(MouseButtons, ALeftHandedPlayerSwapsThem) {
  ShellRig rig;
  rig.a.options.left_handed = true;
  rig.send(Button{MouseButton::Left, true});
  EXPECT_TRUE(rig.a.pointer.right_held);
  EXPECT_FALSE(rig.a.pointer.left_held);
}

TEST(MouseButtons, APressEndsAFilmAndCancelsTheSliderWithItsValue) {
  ShellRig rig;
  rig.a.screens.film = FilmRun{film::new_player(FilmArchive{}), 0, false};
  rig.send(Button{MouseButton::Left, false});
  EXPECT_TRUE(rig.a.screens.film.has_value()) << "releases do nothing";
  // The middle button serves here to show that it need not be the primary one that ends a film.
  rig.send(Button{MouseButton::Middle, true});
  EXPECT_FALSE(rig.a.screens.film.has_value());
  rig.a.screens.slider = SliderState{};
  rig.send(Button{MouseButton::Left, true});
  EXPECT_TRUE(rig.a.screens.slider.has_value()) << "the primary button goes to the slider";
  rig.send(Button{MouseButton::Right, true});
  EXPECT_FALSE(rig.a.screens.slider.has_value());
}

TEST(Wheel, ZoomsInWholeStepsUnlessAScreenIsUp) {
  ShellRig rig;
  rig.send(shell::event::Wheel{true, 0.4f});
  rig.send(shell::event::Wheel{true, 0.4f});
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
  // 0.4 three times makes 1.2: one whole step of 0.5 zoom, with 0.2 kept for the next event. The
  // first two reached only 0.8, so the zoom stayed.
  rig.send(shell::event::Wheel{true, 0.4f});
  EXPECT_EQ(rig.a.view.target_zoom, 2.5f);
  // 80 pixels are two lines down; with the 0.2 left over, one whole step.
  rig.send(shell::event::Wheel{false, -80.0f});
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
  // 0.2 less two lines is -1.8; one step is taken out towards zero and -0.8 stays. The tolerance
  // is for the rounding of the float sums.
  EXPECT_NEAR(rig.a.view.wheel_rest, -0.8f, 1e-5f);
  rig.a.screens.credits = CreditsRoll{};
  rig.send(shell::event::Wheel{true, 3.0f});
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
}

TEST(Wheel, ScrollsAnOpenOptionsPanel) {
  ShellRig rig;
  rig.a.screens.panel = PanelState{};
  rig.a.screens.panel->tab = kKeysTab;  // its key list scrolls without rows
  rig.a.screens.panel->selection = 3;
  rig.send(shell::event::Wheel{true, 1.0f});
  EXPECT_EQ(rig.a.screens.panel->selection, 2);
  // Up moved the selection back from 3 to 2, down moves it on to 3. This event of two lines still
  // moves it by one, and the zoom below is untouched.
  rig.send(shell::event::Wheel{true, -2.0f});
  EXPECT_EQ(rig.a.screens.panel->selection, 3);
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
}

TEST(TouchButtons, PerformTheirCommandOnlyWhileShown) {
  ShellRig rig;
  rig.send(Touch{TouchPhase::Started, 1, 1140, 454});  // Combat, but not shown yet
  EXPECT_FALSE(rig.a.input.toggle_combat_request);
  EXPECT_TRUE(rig.a.touch.first.has_value()) << "it went to the touch controls";
  rig.send(Touch{TouchPhase::Ended, 1, 1140, 454});
  // The first touch has left the buttons shown after it ended, so the same point now gives the
  // command and no longer starts a touch control.
  rig.send(Touch{TouchPhase::Started, 2, 1140, 454});
  EXPECT_TRUE(rig.a.input.toggle_combat_request);
  EXPECT_FALSE(rig.a.touch.first.has_value());
  EXPECT_EQ(rig.a.pointer.aim_source, kAimMouse);
}

}  // namespace
