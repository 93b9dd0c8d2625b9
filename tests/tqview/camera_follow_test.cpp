#include "tqview/src/ui/view/camera.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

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

// The Avatar's screen point, unscaled.
std::array<double, 2> screen_of(WorldPoint p) {
  return {static_cast<double>(std::int64_t{p.x} / 4 - std::int64_t{p.y} / 4),
          static_cast<double>(std::int64_t{p.x} / 8 + std::int64_t{p.y} / 8 - p.z)};
}

// While the arrow key walks the Avatar, its walking velocity points the way
// it goes on the screen and matches the distance covered over whole walking
// cycles; standing, there is none.
TEST(CameraFollow, TheWalkingVelocityFollowsTheWalkingAvatar) {
  struct Case {
    app::KeyCode key;
    float sign_x;
  };
  for (const Case c : {Case{app::KeyCode::ArrowRight, 1}, Case{app::KeyCode::ArrowLeft, -1}}) {
    FrameRig rig;
    rig.frame();
    EXPECT_FALSE(view::avatar_velocity(rig.game())) << "standing";
    rig.key(c.key);
    std::optional<view::WalkVelocity> v;
    for (int i = 0; i < 60 && !v; ++i) {
      rig.frame();
      v = view::avatar_velocity(rig.game());
    }
    ASSERT_TRUE(v) << "no walk within two seconds";
    ASSERT_GT(v->cycle, 0.1f);
    EXPECT_GT(v->vx * c.sign_x, 20.0f);
    EXPECT_LT(std::abs(v->vy), std::abs(v->vx) / 4) << "the east and north steps cancel in y";

    // Two whole cycles of frames, the walk going on all the while.
    const auto from = screen_of(rig.avatar_at());
    const int frames = static_cast<int>(std::lround(2 * v->cycle / 0.033f));
    rig.frames(frames);
    ASSERT_TRUE(view::avatar_velocity(rig.game()));
    const auto to = screen_of(rig.avatar_at());
    const double seconds = frames * 0.033;
    EXPECT_NEAR((to[0] - from[0]) / seconds, v->vx, std::abs(v->vx) * 0.2);

    rig.key(c.key, false);
    rig.frames(30);
    EXPECT_FALSE(view::avatar_velocity(rig.game())) << "stopped";
  }
}

}  // namespace
