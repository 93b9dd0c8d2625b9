/*
 * Tests how a pointer offset, a stick or a D-pad becomes a walking direction and pace. The pointer
 * rules give a direction and a speed band, one by slope around a fixed centre, the other by angle
 * and distance. The pad rule gives a direction with running and careful flags, or nothing. The two
 * number directions differently: right is 2 for the pointer and 1 for the pad.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "tqview/src/ui/input/pad_walk.hpp"
#include "tqview/src/ui/pointer/mouse.hpp"

namespace {

using mouse::PointerWalk;

// In a 640 x 400 view the walking centre is (320, 214).
TEST(PointerWalkRule, SlopesPickTheDirectionAndBandsTheSpeed) {
  struct Row {
    std::int32_t x, y;
    PointerWalk walk;
  };
  // The q values equal 8 * dy / dx from the centre: (328, 217) gives 24 / 8 = 3 and (324, 215)
  // gives 8 / 4 = 2, either side of the edge between diagonal and horizontal. Rows with dx = 0
  // have no quotient and count as vertical.
  const Row rows[] = {
      {320, 300, {4, 1}},                                          // f = 86
      {330, 214, {2, 0}}, {5, 214, {6, 2}},   {320, 214, {0, 0}},  // on the centre
      {322, 217, {4, 0}}, {318, 217, {4, 0}},                      // q = 12 and -12: vertical
      {328, 217, {3, 0}},                                          // q = 3: diagonal
      {324, 215, {2, 0}},                                          // q = 2: horizontal
      {312, 213, {6, 0}}, {280, 180, {7, 1}}, {360, 180, {1, 1}},
      {280, 250, {5, 1}}, {320, 100, {0, 1}}, {320, 395, {4, 2}},
      {351, 214, {2, 1}}, {350, 214, {2, 0}},  // |e| 31 and 30
      {320, 240, {4, 1}}, {320, 239, {4, 0}},  // |f| 26 and 25
  };
  for (const Row& r : rows)
    EXPECT_EQ(mouse::walk_direction(r.x, r.y, 640, 400), r.walk) << r.x << "," << r.y;
}

// Distances 27 and 28 lie on either side of the near limit, 67 and 68 on either side of the far
// one at 67.2. The offset (40, -20) is about 27 degrees above horizontal, past the 22.5 degree
// edge, so it is diagonal.
TEST(PointerWalkRule, TheAnalogueRuleMeasuresAngleAndDistance) {
  struct Row {
    std::int32_t dx, dy;
    PointerWalk walk;
  };
  // w 200, h 120: near max(min(25, 20), 28) = 28, far max(min(80, 48), 67.2).
  const Row rows[] = {
      {0, -27, {0, 0}}, {0, -28, {0, 1}}, {67, 0, {2, 1}},   {68, 0, {2, 2}},
      {0, 40, {4, 1}},  {-40, 0, {6, 1}}, {40, -20, {1, 1}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(mouse::walk_direction_analogue(r.dx, r.dy, 200, 120), r.walk) << r.dx << "," << r.dy;
}

using Dpad = std::vector<std::pair<std::int8_t, std::int8_t>>;

TEST(PadWalk, TheDeadZoneAndPushPickWalkRunAndCarefulStep) {
  struct Row {
    float length;
    std::optional<pad::PadWalk> walk;
  };
  // The length beyond the dead zone is stretched to the full range: (0.9 - 0.2) / 0.8 = 0.875
  // runs, 0.5 walks, and 0.25 is a careful step.
  const Row rows[] = {
      {0.2f, std::nullopt},
      {0.6f, pad::PadWalk{1, false, false}},  // 0.5 past the dead zone
      {0.9f, pad::PadWalk{1, true, false}},   // 0.875
      {0.4f, pad::PadWalk{1, false, true}},   // 0.25
  };
  for (const Row& r : rows) EXPECT_EQ(pad::walk_from({r.length, 0}, 0.2f, {}), r.walk) << r.length;
  const auto v = pad::past_dead_zone({0.6f, 0}, 0.2f);
  EXPECT_FLOAT_EQ(v[0], 0.5f);
}

TEST(PadWalk, StickAndDpadGiveTheGamesDirections) {
  EXPECT_EQ(pad::walk_from({0, 1}, 0.2f, {})->direction, 3);
  EXPECT_EQ(pad::walk_from({0, -1}, 0.2f, {})->direction, 7);
  EXPECT_EQ(pad::walk_from({-0.7f, -0.7f}, 0.2f, {})->direction, 6);
  const Dpad up_right{{0, -1}, {1, 0}};
  EXPECT_EQ(pad::walk_from({0, 0}, 0.2f, up_right), (pad::PadWalk{0, false, false}));
  // Opposite D-pad buttons cancel to no offset, which is no walk rather than a default direction.
  const Dpad up_down{{0, -1}, {0, 1}};
  EXPECT_EQ(pad::walk_from({0, 0}, 0.2f, up_down), std::nullopt);
  // The stick wins over the D-pad.
  EXPECT_EQ(pad::walk_from({-1, 0}, 0.2f, up_right)->direction, 5);
  // What is no number gives no walk.
  EXPECT_EQ(pad::walk_from({std::nanf(""), 0}, 0.2f, {}), std::nullopt);
}

}  // namespace
