#include "tqview/src/app/zoom_ease.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The world point under the pointer, in unscaled screen pixels.
std::array<double, 2> under_pointer(const App& a, double w, double h) {
  const double z = a.view.shown_zoom;
  return {a.view.camera[0] + a.view.shake[0] - w / (2 * z) + a.pointer.pointer.x / z,
          a.view.camera[1] + a.view.shake[1] - h / (2 * z) + a.pointer.pointer.y / z};
}

TEST(ZoomEase, ArrivesWithinTheSnapAndEasesBeyondIt) {
  struct Case {
    float shown;
    float target;
    float ease;
    float expected;
  };
  const Case cases[] = {
      {2.0f, 2.0019f, 0.9f, 2.0019f},  // inside 0.002: taken at once
      {2.0019f, 2.0f, 1.0f, 2.0f},     // from above too, even on a first frame
      {2.0f, 2.5f, 0.8f, 2.1f},        // a fifth of the way
      {2.0f, 2.5f, 1.0f, 2.0f},        // a first frame does not move it
      {3.0f, 1.0f, 0.5f, 2.0f},
  };
  for (const Case& c : cases) {
    App a;
    a.frame.dirty = false;
    a.view.shown_zoom = c.shown;
    a.view.target_zoom = c.target;
    draw::ease_zoom(a, 640, 400, c.ease);
    EXPECT_NEAR(a.view.shown_zoom, c.expected, 1e-6) << c.shown << " to " << c.target;
    EXPECT_EQ(a.view.target_zoom, c.target);
    EXPECT_TRUE(a.view.zoom_moving);
    EXPECT_TRUE(a.frame.dirty);
  }
}

TEST(ZoomEase, AnArrivedZoomStaysStillAndMarksNothing) {
  App a;
  a.frame.dirty = false;
  draw::ease_zoom(a, 640, 400, 0.5f);
  EXPECT_EQ(a.view.shown_zoom, 2.0f);
  EXPECT_FALSE(a.view.zoom_moving);
  EXPECT_FALSE(a.frame.dirty);
}

// Past 1920 × 1200 the world must fill the window: the target rises to the
// least zoom at once, and the shown zoom follows by easing.
TEST(ZoomEase, ALargeWindowRaisesTheTargetAtOnce) {
  App a;
  a.view.shown_zoom = 1.5f;
  a.view.target_zoom = 1.5f;
  draw::ease_zoom(a, 3840, 2000, 0.5f);
  EXPECT_EQ(a.view.target_zoom, 2.0f);
  EXPECT_NEAR(a.view.shown_zoom, 1.75f, 1e-6);
  EXPECT_TRUE(a.view.zoom_moving);
  App tall;
  tall.view.target_zoom = 1.0f;
  draw::ease_zoom(tall, 1000, 3000, 1.0f);
  EXPECT_EQ(tall.view.target_zoom, 2.5f);
  App big_target;  // a target above the least stays
  big_target.view.target_zoom = 4.0f;
  draw::ease_zoom(big_target, 3840, 2400, 1.0f);
  EXPECT_EQ(big_target.view.target_zoom, 4.0f);
}

TEST(ZoomEase, AFreeCameraKeepsTheWorldPointUnderThePointer) {
  App a;
  a.view.camera_follows = false;
  a.view.camera = {500.0f, 300.0f};
  a.view.shake = {3, -2};
  a.pointer.pointer = {100.0, 350.0};
  a.view.shown_zoom = 2.0f;
  a.view.target_zoom = 4.0f;
  const auto before = under_pointer(a, 640, 400);
  for (int i = 0; i < 50; ++i) {
    draw::ease_zoom(a, 640, 400, 0.7f);
    const auto now = under_pointer(a, 640, 400);
    EXPECT_NEAR(now[0], before[0], 1e-3);
    EXPECT_NEAR(now[1], before[1], 1e-3);
  }
  EXPECT_EQ(a.view.shown_zoom, 4.0f);
  EXPECT_NE(a.view.camera[0], 500.0f);
}

TEST(ZoomEase, AFollowingCameraStaysOnItsPoint) {
  App a;
  a.view.camera = {500.0f, 300.0f};
  a.pointer.pointer = {100.0, 350.0};
  a.view.target_zoom = 4.0f;
  draw::ease_zoom(a, 640, 400, 0.7f);
  EXPECT_EQ(a.view.camera, (std::array<float, 2>{500.0f, 300.0f}));
}

TEST(ZoomEase, ATargetOfNoNumberBecomesTheLeastZoom) {
  App a;
  a.view.target_zoom = std::nanf("");
  draw::ease_zoom(a, 3840, 2400, 0.5f);
  EXPECT_EQ(a.view.target_zoom, 2.0f);
  EXPECT_EQ(a.view.shown_zoom, 2.0f);
}

}  // namespace
