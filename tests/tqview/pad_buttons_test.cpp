// Controller buttons in the idle pass: screens first, then the game.
#include <gtest/gtest.h>

#include "tests/tqview/shell_harness.hpp"

namespace {

using support::ShellRig;

struct PadButtons : ::testing::Test {
  ShellRig rig;
  PadButtons() { rig.a.services.pads = PadState{}; }
  void events(std::initializer_list<PadEvent> list) {
    for (const PadEvent& e : list) rig.a.services.pads->events.push_back(e);
    app::about_to_wait(rig.a, rig.loop);
  }
  static PadEvent press(std::uint8_t b) { return {PadEventKind::Pressed, b}; }
  static PadEvent release(std::uint8_t b) { return {PadEventKind::Released, b}; }
};

TEST_F(PadButtons, APressEndsAFilmBeforeAnythingElse) {
  rig.a.screens.film = FilmRun{film::new_player(FilmArchive{}), 0, false};
  rig.a.screens.slider = SliderState{};
  rig.a.touch.touch_active = true;
  events({press(5)});
  EXPECT_FALSE(rig.a.screens.film.has_value());
  EXPECT_TRUE(rig.a.screens.slider.has_value()) << "one press, one taker";
  EXPECT_FALSE(rig.a.touch.touch_active);
}

TEST_F(PadButtons, DriveTheSliderWithTheDpadAndAnswerWithAOrBack) {
  SliderState s;
  s.maximum = 9;
  s.value = 4;
  rig.a.screens.slider = s;
  events({press(15), press(15), press(12)});
  EXPECT_EQ(rig.a.screens.slider->value, 5);
  events({press(9)});
  EXPECT_FALSE(rig.a.screens.slider.has_value());
  EXPECT_TRUE(rig.a.input.held_buttons.empty()) << "a screen's button is not held";
}

TEST_F(PadButtons, OnlyBackButtonsEndCredits) {
  rig.a.screens.credits = CreditsRoll{};
  events({press(0), press(5), press(15)});
  EXPECT_TRUE(rig.a.screens.credits.has_value());
  events({press(8)});
  EXPECT_FALSE(rig.a.screens.credits.has_value());
}

TEST_F(PadButtons, InTheGameButtonsAreHeldUntilReleased) {
  events({press(5), press(14), press(0)});
  EXPECT_TRUE(rig.a.input.toggle_combat_request) << "RB is command 7";
  EXPECT_EQ(rig.a.input.held_dpad, (std::vector<std::pair<std::int8_t, std::int8_t>>{{-1, 0}}));
  EXPECT_TRUE(rig.a.pointer.left_held);
  EXPECT_EQ(rig.a.pointer.aim_source, 2) << "the mouse placed the pointer";
  events({release(14), release(3)});
  EXPECT_TRUE(rig.a.input.held_dpad.empty());
  EXPECT_EQ(rig.a.input.held_buttons, (std::vector<std::uint8_t>{5, 0}));
  rig.a.pointer.pointer_mode = kPointerController;
  events({{PadEventKind::ReleaseAll, 0}});
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerMouse);
}

TEST_F(PadButtons, ReleaseAllUnderAScreenOnlyClearsTheMouseButtons) {
  events({press(7)});
  EXPECT_TRUE(rig.a.pointer.right_held);
  rig.a.screens.panel = PanelState{};
  events({{PadEventKind::ReleaseAll, 0}});
  EXPECT_FALSE(rig.a.pointer.right_held);
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
}

TEST_F(PadButtons, ButtonsPastTheTableAreIgnored) {
  events({press(16), press(255)});
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
  EXPECT_TRUE(rig.a.services.pads->events.empty());
}

}  // namespace
