#include "tqview/src/ui/view/camera_smoother.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/tqview/game_frame_fixture.hpp"
#include "tqview/src/ui/view/camera.hpp"

namespace {

using Vec = std::array<float, 2>;
constexpr float kFrame = 1.0f / 60;

// A smoother already following at `at`.
CameraSmoother following_at(Vec at) {
  CameraSmoother s;
  view::smooth_camera(s, true, at, std::nullopt, kFrame);
  return s;
}

TEST(SmoothCamera, TheFirstFollowAndAJumpAreTakenAtOnce) {
  CameraSmoother s;
  EXPECT_EQ(view::smooth_camera(s, true, {100, 50}, std::nullopt, kFrame), (Vec{100, 50}));
  ASSERT_TRUE(s.history);
  // A teleport of 200 pixels, even while walking.
  const view::WalkVelocity walk{60, 30, 0.5f};
  EXPECT_EQ(view::smooth_camera(s, true, {300, 50}, walk, kFrame), (Vec{300, 50}));
  EXPECT_EQ(s.base, (Vec{300, 50}));
  EXPECT_EQ(s.velocity, (Vec{0, 0}));
  // 119 pixels is still a glide.
  EXPECT_NE(view::smooth_camera(s, true, {300, 169}, std::nullopt, kFrame), (Vec{300, 169}));
  // A target of no number snaps rather than poisoning the base.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  view::smooth_camera(s, true, {nan, 0}, std::nullopt, kFrame);
  EXPECT_EQ(view::smooth_camera(s, true, {10, 10}, std::nullopt, kFrame), (Vec{10, 10}));
}

TEST(SmoothCamera, AStandingStepOfTenPixelsClosesInAboutATenthOfASecond) {
  CameraSmoother s = following_at({0, 0});
  float t = 0;
  Vec c{0, 0};
  while (c != Vec{10, 0} && t < 1) {
    c = view::smooth_camera(s, true, {10, 0}, std::nullopt, kFrame);
    t += kFrame;
    EXPECT_LE(c[0], 10.0f);
  }
  EXPECT_EQ(c, (Vec{10, 0})) << "it ends exactly on the target";
  // The wanted speed closes the gap in a tenth of a second; with the eased
  // speed the camera arrives in under a third of a second.
  EXPECT_GE(t, 0.08f);
  EXPECT_LE(t, 0.3f);
  EXPECT_EQ(s.velocity, (Vec{0, 0}));
}

TEST(SmoothCamera, NotFollowingGivesTheTargetAndDropsTheHistory) {
  CameraSmoother s = following_at({0, 0});
  EXPECT_EQ(view::smooth_camera(s, false, {50, 60}, std::nullopt, kFrame), (Vec{50, 60}));
  EXPECT_FALSE(s.history);
  // The next follow starts from its target.
  EXPECT_EQ(view::smooth_camera(s, true, {70, 60}, std::nullopt, kFrame), (Vec{70, 60}));
}

// Walking at a steady 60 pixels a second with the target bobbing by a few
// pixels each step, the camera keeps the walking speed and stays on the
// target's average, without the bob.
TEST(SmoothCamera, WhileWalkingMovesAtTheWalkingSpeedWithoutTheBob) {
  CameraSmoother s = following_at({0, 0});
  const view::WalkVelocity walk{60, 0, 0.25f};
  float t = 0;
  Vec c{};
  float last = 0;
  float largest_jerk = 0;
  for (int i = 0; i < 180; ++i) {
    t += kFrame;
    const float bob = 4.0f * std::sin(t * 2 * 3.14159265f / 0.25f);
    const float prev = c[0];
    c = view::smooth_camera(s, true, {60 * t + bob, 0}, walk, kFrame);
    if (i > 60) largest_jerk = std::max(largest_jerk, std::abs((c[0] - prev) - last));
    last = c[0] - prev;
    ASSERT_LE(s.history->size(), 20u) << "one walking cycle of samples";
  }
  EXPECT_NEAR(c[0], 60 * t, 3.0f);
  EXPECT_NEAR(s.velocity[0], 60, 0.5f);
  EXPECT_LT(largest_jerk, 0.05f) << "the step-to-step speed hardly changes";
}

TEST(SmoothCamera, TheHistoryStaysBoundedWhateverTheCycle) {
  CameraSmoother s = following_at({0, 0});
  const view::WalkVelocity endless{0, 0, std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 2000; ++i) view::smooth_camera(s, true, {1, 0}, endless, 0);
  EXPECT_LE(s.history->size(), 512u);
}

using frame_test::FrameRig;

// Through the camera step: a teleport moves the camera in the same frame;
// a small step glides.
TEST(SmoothCamera, TheCameraStepSnapsOnATeleportAndGlidesOnAStep) {
  FrameRig rig;
  view::camera_step(rig.a, 0.033f);
  const Vec start = rig.a.view.camera;
  rig.place_avatar({1152 + 800, 1152, avatar_test::kFloorTop});  // 200 pixels right and down
  view::camera_step(rig.a, 0.033f);
  EXPECT_FLOAT_EQ(rig.a.view.camera[0], start[0] + 200);
  rig.place_avatar({1152 + 840, 1152, avatar_test::kFloorTop});  // 10 more
  view::camera_step(rig.a, 0.033f);
  EXPECT_GT(rig.a.view.camera[0], start[0] + 200);
  EXPECT_LT(rig.a.view.camera[0], start[0] + 210);
}

}  // namespace
