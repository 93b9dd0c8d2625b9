/*
 * Checks three zoom functions: stepping along the fixed zooms, the least zoom a window size needs,
 * and the wheel handler that joins the two. The first two are tested as pure functions over tables
 * of rows. The wheel tests run on a ShellRig's App, where wheel_zoom keeps a fractional remainder
 * in view.wheel_rest between calls, so the order of calls within a test matters.
 */
#include "tqview/src/ui/view/zoom.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/zoom_ease.hpp"

namespace {

using support::ShellRig;

TEST(ZoomStep, MovesAlongTheStepsAndStopsAtTheEnds) {
  struct Row {
    float zoom;
    std::int32_t steps;
    float expected;
  };
  const Row rows[] = {
      {2, 1, 2.5f},       {2, -1, 1.75f},    {8, 1, 8},   {1, -1, 1},
      {1.9995f, 1, 2.5f},  // within 0.001 below a step counts as the step
      {1.1f, 1, 1.25f},   {1.1f, -1, 1},     {9, -1, 8},  {0.5f, 1, 1},
      {2, 0, 2},          {1, 3, 1.75f},     {1, 100, 8}, {8, -100, 1},
      {4, INT32_MIN, 1},  {4, INT32_MAX, 8},
  };
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(view::zoom_step(r.zoom, r.steps), r.expected) << r.zoom << " by " << r.steps;
}

TEST(LeastZoom, GrowsPastTheLargestWindowUpToTheLargestStep) {
  struct Row {
    double w, h;
    float least;
  };
  // The expected value is the larger of w / 1920 and h / 1200, held between 1 and 8. For 1920 by
  // 3000 the height decides: 3000 / 1200 = 2.5.
  const Row rows[] = {
      {640, 400, 1},
      {1920, 1200, 1},
      {3840, 2400, 2},
      {3840, 1200, 2},
      {1920, 3000, 2.5f},
      // Wider than 15,360: the least zoom is the largest step, not past it.
      {20000, 1200, 8},
      {1e9, 1e9, 8},
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(view::least_zoom(r.w, r.h), r.least) << r.w;
}

TEST(WheelZoom, FractionsAddUpToWholeStepsAndLeaveTheRest) {
  ShellRig rig;
  rig.a.options.auto_zoom = true;
  for (int i = 0; i < 2; ++i) {
    rig.a.frame.dirty = false;
    view::wheel_zoom(rig.a, 0.4f);
    EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
    EXPECT_FALSE(rig.a.frame.dirty);
  }
  // The third 0.4 brings the sum to 1.2: one whole step from 2 to 2.5, with 0.2 kept for the next
  // call.
  view::wheel_zoom(rig.a, 0.4f);
  EXPECT_EQ(rig.a.view.target_zoom, 2.5f);
  EXPECT_NEAR(rig.a.view.wheel_rest, 0.2f, 1e-5f);
  EXPECT_FALSE(rig.a.options.auto_zoom);
  EXPECT_TRUE(rig.a.frame.dirty);
}

TEST(WheelZoom, StaysWithinWhatTheWindowNeedsAndTheLargestStep) {
  ShellRig rig;
  rig.loop.window->size = {3840, 2400};
  rig.a.services.window = rig.loop.window;
  rig.a.view.target_zoom = 2;
  rig.a.options.auto_zoom = true;
  // This window's least zoom is 2, so a step down to 1.75 is refused.
  view::wheel_zoom(rig.a, -1);
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
  EXPECT_TRUE(rig.a.options.auto_zoom) << "an unchanged zoom stays automatic";
  rig.a.view.target_zoom = 7;
  view::wheel_zoom(rig.a, 5);
  EXPECT_EQ(rig.a.view.target_zoom, 8.0f);
}

// A window past 15,360 pixels would ask for a zoom above 8: the zoom stays
// at 8 both for the wheel and for the frame's easing, instead of a range
// whose low end passes its high end.
TEST(WheelZoom, AHugeWindowKeepsTheLargestStep) {
  ShellRig rig;
  rig.loop.window->size = {20000, 1200};
  rig.a.services.window = rig.loop.window;
  rig.a.view.target_zoom = 8;
  view::wheel_zoom(rig.a, -1);
  EXPECT_EQ(rig.a.view.target_zoom, 8.0f);
  view::wheel_zoom(rig.a, 1);
  EXPECT_EQ(rig.a.view.target_zoom, 8.0f);

  // The easing raises a target of 3 to this window's least zoom, which is capped at 8.
  rig.a.view.target_zoom = 3;
  draw::ease_zoom(rig.a, 20000, 1200, 0.5f);
  EXPECT_EQ(rig.a.view.target_zoom, 8.0f);
}

TEST(WheelZoom, AWheelOfNoNumberOrEndlessStepsLeavesNothingBehind) {
  ShellRig rig;
  view::wheel_zoom(rig.a, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f);
  EXPECT_EQ(rig.a.view.wheel_rest, 0.0f);
  view::wheel_zoom(rig.a, 1e30f);
  EXPECT_EQ(rig.a.view.target_zoom, 8.0f);
  // A rest of exactly -0.5 shows that the huge step before it left no remainder.
  view::wheel_zoom(rig.a, -0.5f);
  EXPECT_NEAR(rig.a.view.wheel_rest, -0.5f, 1e-6f);
}

}  // namespace
