// The controller's pointer stick in the idle passes.
#include <gtest/gtest.h>

#include "tests/tqview/pad_fixture.hpp"
#include "tqview/src/app/pad_game.hpp"
#include "tqview/src/platform/window_events.hpp"

namespace {

using support::ShellRig;

// A 1280 x 800 window, pointer speed 0.5, the pointer in the middle.
struct StickRig {
  ShellRig rig;
  std::shared_ptr<pad_test::FakePads> pads = pad_test::attach(rig.a);
  StickRig() {
    rig.a.pointer.pointer = {640, 400};
    idle();  // the first pass moves nothing: it only starts the clock
  }
  void idle() { app::about_to_wait(rig.a, rig.loop); }
  // One pass `ms` after the last, with the pointer stick at (x, y).
  PointerPoint pass(float x, float y, int ms) {
    pads->right = {x, y};
    rig.clock->advance_ms(ms);
    idle();
    return rig.a.pointer.pointer;
  }
};

struct StickPointer : StickRig, ::testing::Test {};

TEST_F(StickPointer, MovesWithTheSquareOfThePushPastTheDeadZone) {
  struct Case {
    float push;
    double pixels_a_second;
  };
  // Pointer speed 0.5 × 3.75 × 800 pixels = 1,500 pixels a second at full
  // push; half the push past the dead zone (0.6 with 0.2) gives a quarter.
  const Case cases[] = {{1.0f, 1500}, {0.6f, 375}, {0.2f, 0}};
  for (const Case& c : cases) {
    rig.a.pointer.pointer = {100, 400};
    const PointerPoint p = pass(c.push, 0, 100);
    EXPECT_NEAR(p.x - 100, c.pixels_a_second / 10, 1e-3) << c.push;
    EXPECT_EQ(p.y, 400);
  }
}

TEST_F(StickPointer, TakesTheWindowHeightAndPointerSpeed) {
  rig.loop.window->size = {640, 400};
  rig.a.options.pad_speed = 1.0f;
  rig.a.pointer.pointer = {320, 10};
  const PointerPoint p = pass(0, 1.0f, 50);
  EXPECT_NEAR(p.y - 10, 1.0 * 3.75 * 400 * 0.05, 1e-3);
}

TEST_F(StickPointer, ALongStallCountsAsATenthOfASecond) {
  const PointerPoint p = pass(1.0f, 0, 2000);
  EXPECT_NEAR(p.x - 640, 150, 1e-3);
}

TEST_F(StickPointer, StaysInsideTheWindow) {
  EXPECT_NEAR(pass(1.0f, 0, 100).x, 790, 1e-3);
  EXPECT_NEAR(pass(1.0f, 0, 100).x, 940, 1e-3);
  for (int i = 0; i < 5; ++i) pass(1.0f, 1.0f, 100);
  EXPECT_EQ(rig.a.pointer.pointer, (PointerPoint{1279, 799}));
  for (int i = 0; i < 20; ++i) pass(-1.0f, -1.0f, 100);
  EXPECT_EQ(rig.a.pointer.pointer, (PointerPoint{0, 0}));
}

TEST_F(StickPointer, MarksThePointerAsTheControllersUntilTheControllerWalks) {
  rig.a.touch.touch_active = true;
  pass(1.0f, 0, 16);
  EXPECT_FALSE(rig.a.touch.touch_active) << "the touch buttons hide";
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerController);
  EXPECT_TRUE(rig.a.pointer.stick_placed);
  EXPECT_TRUE(rig.a.frame.dirty);
  pads->left = {0, 1.0f};  // the walking stick
  pass(0, 0, 16);
  EXPECT_FALSE(rig.a.pointer.stick_placed);
}

// SDL's mouse motion after the stick placed the pointer: a real one hands
// the aim back to the mouse; the platform's echo of a touch and SDL's own
// mouse events made of a touch do not.
TEST(StickPointerAndMouse, ARealMouseMotionTakesThePointerBackFromTheStick) {
  struct Case {
    const char* name;
    bool touched;  // a touch at (700, 400) just before
    Uint32 which;
    std::int32_t x;
    bool stick_placed;
    std::uint8_t aim;
  };
  const Case cases[] = {
      {"the mouse moved", false, 0, 300, false, 2},
      {"the platform's echo of a touch", true, 0, 700, true, 1},
      {"SDL's mouse made of a touch", false, SDL_TOUCH_MOUSEID, 300, true, 1},
  };
  for (const Case& c : cases) {
    StickRig s;
    ShellRig& r = s.rig;
    if (c.touched) {
      r.send(shell::event::Touch{shell::event::TouchPhase::Started, 7, 700, 400});
      r.send(shell::event::Touch{shell::event::TouchPhase::Ended, 7, 700, 400});
    }
    s.pass(1.0f, 0, 16);
    ASSERT_TRUE(r.a.pointer.stick_placed) << c.name;
    s.pads->right = {0, 0};
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = c.which;
    motion.motion.x = c.x;
    motion.motion.y = 400;
    for (const auto& e : window_events::translate(motion, {{1280, 800}, 1.0})) r.send(e);
    EXPECT_EQ(r.a.pointer.stick_placed, c.stick_placed) << c.name;
    s.pads->events.push_back(pad_test::press(app::kPadA));
    s.pass(0, 0, 16);
    EXPECT_EQ(r.a.pointer.aim_source, c.aim) << c.name << ": 2 the mouse's aim, 1 the stick's";
    s.pads->events.push_back(pad_test::release(app::kPadA));
    s.pass(0, 0, 16);
  }
}

TEST_F(StickPointer, TheSwappedSticksPointWithTheLeftOne) {
  rig.a.options.swap_sticks = true;
  EXPECT_EQ(pass(1.0f, 0, 100).x, 640) << "the right stick now walks";
  pads->left = {-1.0f, 0};
  EXPECT_NEAR(pass(1.0f, 0, 100).x, 490, 1e-3);
}

TEST_F(StickPointer, NothingMovesWithTheControllersOff) {
  rig.a.options.pad = false;
  EXPECT_EQ(pass(1.0f, 0, 100).x, 640);
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerMouse);
}

}  // namespace
