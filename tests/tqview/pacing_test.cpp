// When the shell asks for frames and how long the loop sleeps.
#include <gtest/gtest.h>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/pacing.hpp"

namespace {

using support::ShellRig;

// A resumed window with its first frames behind it: nothing dirty, nothing
// moving, the next paced redraw due 100 ms from now.
struct Pacing : ::testing::Test {
  ShellRig rig;
  Pacing() {
    // The dirty flag goes first, so the pass that follows meets a clean frame and sets the
    // ordinary 100 ms deadline.
    rig.a.frame.dirty = false;
    idle();
    // The baseline is read after that pass, so a redraw asked for during start-up is not counted
    // and each test begins from zero.
    redraws_before = rig.loop.window->redraws;
  }
  void idle() { app::about_to_wait(rig.a, rig.loop); }
  int redraws() const { return rig.loop.window->redraws - redraws_before; }
  // The redraws of passes every `step_ms` over `total_ms`.
  int redraws_over(int total_ms, int step_ms) {
    // The clock moves before each pass, so a deadline that falls exactly on a step counts in that
    // step. A total that is not a multiple of the step runs over: 100 ms in steps of 30 makes four
    // passes and 120 ms.
    const int before = redraws();
    for (int t = 0; t < total_ms; t += step_ms) {
      rig.clock->advance_ms(step_ms);
      idle();
    }
    return redraws() - before;
  }
  int redraws_before = 0;
};

TEST_F(Pacing, AnIdleWindowRedrawsEveryHundredMilliseconds) {
  const shell::Instant start = rig.clock->now();
  EXPECT_EQ(rig.loop.wake, (shell::WakeUp{start + std::chrono::milliseconds(100)}));
  // The passes reach 99 ms, one short of the deadline; the next one lands on it exactly, which
  // must already count as due.
  EXPECT_EQ(redraws_over(99, 1), 0);
  EXPECT_EQ(redraws_over(1, 1), 1);
  // The clock stands at 100 ms here, so the deadlines met are 200, 300 and so on up to 1100, ten
  // in all.
  EXPECT_EQ(redraws_over(1000, 10), 10);
}

TEST_F(Pacing, TextsOnScreenRedrawEveryThirtyThreeMilliseconds) {
  rig.a.frame.quick_idle = true;
  EXPECT_EQ(redraws_over(100, 1), 1);  // the 100 ms deadline set before
  // The shorter pace holds only from the redraw at 100 ms on: 133, 166 and so on up to 430 make
  // ten.
  EXPECT_EQ(redraws_over(330, 1), 10);
  EXPECT_EQ(rig.loop.wake->at, rig.a.frame.next_redraw);
}

TEST_F(Pacing, ADirtyFrameIsDrawnAtTheNextPass) {
  rig.a.frame.dirty = true;
  // One millisecond is far short of the 100 ms deadline, so only the dirty flag can bring this
  // redraw.
  rig.clock->advance_ms(1);
  idle();
  EXPECT_EQ(redraws(), 1);
  EXPECT_TRUE(rig.loop.wake->at.has_value()) << "dirty alone does not run frames back to back";
}

TEST_F(Pacing, FramesRunBackToBackWhileAnythingMoves) {
  const std::function<void(App&)> movers[] = {
      [](App& a) { a.frame.moving = true; },
      [](App& a) { a.input.held_keys.insert(app::KeyCode::ArrowUp); },
      [](App& a) { a.input.jump_request = true; },
      [](App& a) { a.pointer.right_held = true; },
      [](App& a) { a.view.zoom_moving = true; },
      [](App& a) { a.view.target_zoom = 3.0f; },
      [](App& a) { a.touch.first = Finger{}; },
  };
  for (const auto& move : movers) {
    // Each mover gets its own rig, so that each has to keep the frames running by itself.
    ShellRig fresh;
    move(fresh.a);
    EXPECT_TRUE(app::continuous(fresh.a));
    const int before = fresh.loop.window->redraws;
    fresh.clock->advance_ms(1);
    app::about_to_wait(fresh.a, fresh.loop);
    EXPECT_EQ(fresh.loop.window->redraws, before + 1);
    // A dirty frame would raise the count as well; the wake-up without a time is what tells
    // continuous frames from paced ones.
    EXPECT_EQ(fresh.loop.wake, shell::WakeUp{}) << "the requested redraw wakes the loop";
  }
  ShellRig still;
  still.a.input.held_keys.insert(app::KeyCode::KeyQ);
  EXPECT_FALSE(app::continuous(still.a)) << "a key that does not walk moves nothing";
}

TEST_F(Pacing, ControllersRunFramesBackToBackOnlyWhileTurnedOn) {
  struct Case {
    const char* name;
    std::function<void(App&)> input;
  };
  const Case cases[] = {
      {"the pointer stick pushed",
       [](App& a) {
         a.services.pads->right_stick = {0.5f, 0};
       }},
      {"the left stick pushed, sticks swapped",
       [](App& a) {
         a.options.swap_sticks = true;
         a.services.pads->left_stick = {0, -0.5f};
       }},
      {"the controller walking", [](App& a) { a.services.pads->walking = true; }},
  };
  for (const Case& c : cases) {
    for (const bool on : {true, false}) {
      ShellRig fresh;
      // The inputs write through this optional, so it must hold a state before they run.
      fresh.a.services.pads = PadState{};
      fresh.a.options.pad = on;
      app::about_to_wait(fresh.a, fresh.loop);  // the start-up's redraw, now behind
      fresh.a.frame.dirty = false;
      c.input(fresh.a);
      EXPECT_EQ(app::continuous(fresh.a), on) << c.name << (on ? ", on" : ", off");
      const int before = fresh.loop.window->redraws;
      // The pass stays well ahead of the 100 ms deadline, so with controllers off no paced redraw
      // can slip into the count.
      fresh.clock->advance_ms(1);
      app::about_to_wait(fresh.a, fresh.loop);
      EXPECT_EQ(fresh.loop.window->redraws - before, on ? 1 : 0) << c.name;
      EXPECT_EQ(fresh.loop.wake->at.has_value(), !on) << c.name << ": off, the loop sleeps";
    }
  }
  ShellRig rest;
  rest.a.services.pads = PadState{};
  rest.a.services.pads->right_stick = {0.2f, 0};  // on the dead zone's edge
  EXPECT_FALSE(app::continuous(rest.a));
}

TEST_F(Pacing, AControllerInUseWakesTheLoopEverySixteenMilliseconds) {
  rig.a.services.pads = PadState{};
  // Input in use does not ask for a frame by itself; it only brings the wake-up forward from the
  // 100 ms redraw.
  rig.a.services.pads->input_active = true;
  idle();
  EXPECT_EQ(rig.loop.wake->at, rig.clock->now() + std::chrono::milliseconds(16));
  // The input is still marked active, but with controllers off it no longer shortens the sleep.
  rig.a.options.pad = false;
  idle();
  EXPECT_EQ(rig.loop.wake->at, rig.a.frame.next_redraw);
}

}  // namespace
