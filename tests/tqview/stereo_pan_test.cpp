/*
 * Checks how view::stereo_pan turns an item's place on the screen, relative to the camera, into a
 * pan and a distance gain. The fixture builds a small world around the Avatar; beside() adds an
 * item at a chosen pixel offset and pan() asks for its position with the fixture's current camera.
 * The cases cover side, distance and height, a roof over the Avatar, and an item in a container.
 */
#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"
#include "tqview/src/ui/view/view.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kThing = 2;
constexpr std::uint32_t kCeiling = 3;  // 15 x 15 x 1, a roof
constexpr std::uint32_t kBag = 4;
constexpr std::uint32_t kEverywhere = 712;  // heard through roofs

// The Avatar at (1000, 1000, 0), on the screen at (0, 250), where the
// camera stands; a thing at x - y = 4 dx and x + y = 2000 lies dx pixels to
// the side on the same screen row.
class StereoPan : public ::testing::Test {
 protected:
  StereoPan() {
    b.shape(kAvatarShape, {.x_size = 1, .y_size = 1, .z_size = 5});
    b.shape(kThing, {.x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kCeiling, {.flags = shapeflag::kRoof, .x_size = 15, .y_size = 15, .z_size = 1});
    b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 50});
    b.shape(kEverywhere, {.x_size = 1, .y_size = 1, .z_size = 1});
    b.npc(1, kAvatarShape, 1000, 1000, 0);
  }
  // With dx = 320 the item stands at (1640, 360): (1640 - 360) / 4 = 320 across and (1640 + 360) /
  // 8 = 250 down, the camera's own row.
  ItemNumber beside(std::int32_t dx, std::uint32_t shape = kThing, std::int32_t z = 0) {
    return b.add(shape, 1000 + 2 * dx, 1000 - 2 * dx, z);
  }
  std::optional<audio::StereoPosition> pan(ItemNumber item) {
    return view::stereo_pan(b.world(), camera, item);
  }
  support::WorldBuilder b;
  std::array<float, 2> camera{0, 250};
};

TEST_F(StereoPan, PansBySideAndFadesByDistance) {
  struct Row {
    std::int32_t dx;
    float pan, gain;
  };
  // Pan is dx / 320 held to -1..1. The gain has to stay 0 past 480 pixels: squaring an unclamped 1
  // - 700/480 would bring the sound back at about 0.21.
  const Row rows[] = {
      {0, 0, 1},
      {320, 1, 1.0f / 9},       // (1 - 320/480)^2
      {-160, -0.5f, 4.0f / 9},  // (1 - 160/480)^2
      {480, 1, 0},
      {-700, -1, 0},
  };
  for (const Row& r : rows) {
    const auto p = pan(beside(r.dx));
    ASSERT_TRUE(p) << r.dx;
    EXPECT_NEAR(p->pan, r.pan, 1e-5f) << r.dx;
    EXPECT_NEAR(p->distance_gain, r.gain, 1e-5f) << r.dx;
  }
}

TEST_F(StereoPan, MeasuresHeightOnTheScreenFromTheCamera) {
  // 96 up on the same spot: 96 pixels above the camera.
  const auto p = pan(beside(0, kThing, 96));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->distance_gain, (1 - 96.0f / 480) * (1 - 96.0f / 480), 1e-5f);
  // Moving the camera 10 pixels right leaves an item at the Avatar's spot 10 to the left.
  camera = {10, 250};
  EXPECT_NEAR(pan(beside(0))->pan, -10.0f / 320, 1e-6f);
}

TEST_F(StereoPan, IsSilentAboveTheRoofOverTheAvatarExceptForTheEverywhereShape) {
  b.add(kCeiling, 1200, 1200, 80);  // over x, y 720..1200
  // Distance alone would give (1 - 100/480)^2, about 0.63, so the 0 comes from the roof at height
  // 80.
  EXPECT_EQ(pan(beside(0, kThing, 100))->distance_gain, 0.0f);
  EXPECT_GT(pan(beside(0, kEverywhere, 100))->distance_gain, 0.0f);
  EXPECT_GT(pan(beside(0, kThing, 40))->distance_gain, 0.0f) << "under the same roof";
}

TEST_F(StereoPan, AnItemInsideAContainerIsHeardWhereTheContainerIs) {
  const ItemNumber bag = beside(320, kBag);
  const ItemNumber coin = b.put(bag, kThing);
  const auto p = pan(coin);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->pan, 1, 1e-6f);
  EXPECT_FALSE(pan(4000)) << "an item that no longer exists";
}

}  // namespace
