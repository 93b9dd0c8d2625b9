#include "tqview/src/ui/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tqview/game_frame_fixture.hpp"

namespace {

using frame_test::FrameRig;

// The camera looks 20 above what the Avatar stands on: onto the west block,
// 32 higher, it rises over about 0.08 s instead of at once; a teleport far
// up or down is taken at once.
TEST(CameraFollow, EasesTheHeightOfSmallClimbsAndTakesTeleportsAtOnce) {
  FrameRig rig;
  view::camera_step(rig.a, 0.033f);
  ASSERT_TRUE(rig.a.view.camera_height);
  EXPECT_FLOAT_EQ(*rig.a.view.camera_height, 52.0f);  // the floor's top 32, and 20

  rig.place_avatar({960, 1152, avatar_test::kLedgeTop});
  // The smoothing of x and y starts afresh, so that the camera sits on its
  // target and only the height eases.
  rig.a.view.camera_history = CameraSmoother{};
  view::camera_step(rig.a, 0.033f);
  const float eased = 52.0f + (1.0f - std::exp(-0.033f / 0.08f)) * 32.0f;
  EXPECT_NEAR(*rig.a.view.camera_height, eased, 0.01f);
  const auto [fx, fy] = std::array<std::int64_t, 2>{960 - 8, 1152 - 8};
  EXPECT_FLOAT_EQ(rig.a.view.camera[0], static_cast<float>((fx * 2 / 4 - fy * 2 / 4) / 2));
  EXPECT_NEAR(rig.a.view.camera[1], static_cast<float>((fx * 2 / 8 + fy * 2 / 8) / 2) - eased,
              0.01f);

  // Without the smooth camera the height is taken at once.
  rig.a.options.smooth_camera = false;
  view::camera_step(rig.a, 0.033f);
  EXPECT_FLOAT_EQ(*rig.a.view.camera_height, avatar_test::kLedgeTop + 20.0f);

  rig.a.options.smooth_camera = true;
  rig.place_avatar({1152, 1152, avatar_test::kFloorTop + 400});
  view::camera_step(rig.a, 0.033f);
  EXPECT_FLOAT_EQ(*rig.a.view.camera_height, avatar_test::kFloorTop + 420.0f);
}

TEST(CameraFollow, MarksTheFrameOnlyWhenTheCameraMoved) {
  FrameRig rig;
  view::camera_step(rig.a, 0.033f);
  rig.a.frame.dirty = false;
  view::camera_step(rig.a, 0.033f);
  EXPECT_FALSE(rig.a.frame.dirty);
  rig.place_avatar({1160, 1152, avatar_test::kFloorTop});
  view::camera_step(rig.a, 0.033f);
  EXPECT_TRUE(rig.a.frame.dirty);
}

}  // namespace
