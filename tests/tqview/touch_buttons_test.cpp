// The four touch buttons: where they are, when they take a finger, and the
// finger that pressed one.
#include <gtest/gtest.h>

#include <optional>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/ui/input/touch_buttons.hpp"

namespace {

using shell::event::Touch;
using shell::event::TouchPhase;

// A 1280 x 800 window at interface scale 2: 640 x 400 interface pixels; the
// buttons lie at 570 <= x < 634 and y from 155 in rows of 18 every 24.
TEST(TouchButtons, AreFoundByTheirRows) {
  const shell::PixelSize size{1280, 800};
  struct Case {
    double x, y;
    std::optional<int> button;
  };
  const Case cases[] = {{1140, 310, 0},
                        {1267, 345, 0},
                        {1139, 310, std::nullopt},
                        {1268, 310, std::nullopt},
                        {1140, 346, std::nullopt},
                        {1140, 358, 1},
                        {1140, 406, 2},
                        {1140, 454, 3},
                        {1140, 489, 3},
                        {1140, 490, std::nullopt},
                        {-1, 310, std::nullopt},
                        {1140, -400, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(touch_buttons::hit(c.x, c.y, size, 2), c.button) << c.x << ", " << c.y;
  }
  // An odd window rounds its interface size up: 1281 wide is 641 at scale 2.
  EXPECT_EQ(touch_buttons::hit(1142, 310, {1281, 800}, 2), 0);
  EXPECT_EQ(touch_buttons::hit(1141, 310, {1281, 800}, 2), std::nullopt);
}

// Touch input already current, so the buttons show.
struct ShownButtons : ::testing::Test {
  ShownButtons() { rig.a.touch.touch_active = true; }
  void touch(TouchPhase phase, std::uint64_t finger, double x, double y) {
    rig.send(Touch{phase, finger, x, y});
  }
  support::ShellRig rig;
};

TEST_F(ShownButtons, AFingerOnAButtonIsIgnoredUntilItLifts) {
  const PointerPoint before = rig.a.pointer.pointer;
  touch(TouchPhase::Started, 7, 1140, 454);  // Combat
  EXPECT_TRUE(rig.a.input.toggle_combat_request);
  touch(TouchPhase::Moved, 7, 300, 300);
  EXPECT_EQ(rig.a.pointer.pointer, before);
  EXPECT_FALSE(rig.a.pointer.left_held);
  touch(TouchPhase::Ended, 7, 300, 300);
  EXPECT_FALSE(rig.a.touch.button_finger);
  EXPECT_FALSE(rig.a.touch.first);
  // The same finger number later is an ordinary touch.
  touch(TouchPhase::Started, 7, 300, 300);
  EXPECT_TRUE(rig.a.pointer.left_held);
}

TEST_F(ShownButtons, TakeNoFingerWhenOffOrUnderAScreen) {
  rig.a.options.touch_buttons = false;
  touch(TouchPhase::Started, 1, 1140, 454);
  EXPECT_FALSE(rig.a.input.toggle_combat_request);
  touch(TouchPhase::Ended, 1, 1140, 454);
  rig.a.options.touch_buttons = true;
  rig.a.screens.credits.emplace();
  touch(TouchPhase::Started, 2, 1140, 454);
  EXPECT_FALSE(rig.a.input.toggle_combat_request);
  EXPECT_FALSE(rig.a.screens.credits) << "the touch went on and pressed the credits away";
}

TEST_F(ShownButtons, AFingerOnAButtonLeavesTheOtherFingersGesture) {
  touch(TouchPhase::Started, 1, 300, 300);
  touch(TouchPhase::Started, 2, 1140, 310);  // Menu: not a second finger
  EXPECT_FALSE(rig.a.touch.two_finger);
  touch(TouchPhase::Ended, 2, 1140, 310);
  touch(TouchPhase::Ended, 1, 300, 300);
  EXPECT_FALSE(rig.a.pointer.left_held);
}

}  // namespace
