// Throw arcs: the per-tick velocity from a start to a target at a speed
// under a gravity, and whether the target can be reached.

#include "tqengine/src/world/throw_arc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using items::throw_arc;
using items::ThrowArc;

constexpr std::int32_t kThrowArcMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kThrowArcMin = std::numeric_limits<std::int32_t>::min();

struct Case {
  const char* what;
  WorldPoint from;
  WorldPoint to;
  std::int32_t speed;
  std::int32_t gravity;
  ThrowArc want;
};

TEST(ThrowArc, GivesTheVelocityAndReachOfEachThrow) {
  const Case cases[] = {
      // Flat ground, speed 64, gravity 4: n = 9 and lift 16 = 64 / 4.
      {"lift at the limit", {0, 0, 0}, {600, 0, 0}, 64, 4, {67, 0, 16, true}},
      // n = 10 needs lift 18; no longer flight lowers it.
      {"lift past the limit", {0, 0, 0}, {608, 0, 0}, 64, 4, {61, 0, 18, false}},
      {"short throw up", {0, 0, 0}, {3, 0, 5}, 10, 1, {0, 0, 2, true}},
      {"short throw level goes down", {0, 0, 0}, {3, 0, 0}, 10, 1, {0, 0, -2, true}},
      // Distance 19 at speed 5: n = 4; (-10 + 2) / 4 truncates toward zero.
      {"rounding negative distances", {0, 0, 0}, {-10, -14, 0}, 5, 0, {-2, -3, 0, true}},
      {"rounding positive distances", {0, 0, 0}, {10, 14, 0}, 5, 0, {3, 4, 0, true}},
      // Without gravity the range is 3000 whatever the speed.
      {"gravity 0 in range", {0, 0, 0}, {0, 3000, 0}, 1000, 0, {0, 1000, 0, true}},
      {"gravity 0 out of range", {0, 0, 0}, {0, 3002, 0}, 1000, 0, {0, 1001, 0, false}},
      // A high target: lift(2) = 400 > 25, so the flight takes 400 / 25 = 16 ticks.
      {"high target lengthens the flight", {0, 0, 0}, {200, 0, 400}, 100, 0, {13, 0, 25, true}},
      // Speed 4, gravity 1: 4 / 4 = 1 tick is no longer than 2; 400 / 1 = 400 ticks.
      {"still too high", {0, 0, 0}, {8, 0, 400}, 4, 1, {0, 0, 200, false}},
      // Gravity that a long flight multiplies past 64 bits: g k (k - 1) of
      // about 2^65 must not wrap into a small or negative rise.
      {"saturates the rise",
       {kThrowArcMin, 0, 0},
       {kThrowArcMax, 0, 0},
       1,
       2,
       {1, 0, kThrowArcMax, false}},
      // Two ticks over the whole 32-bit span: 2^31 a tick.
      {"saturates the velocity",
       {kThrowArcMin, 0, 0},
       {kThrowArcMax, 0, 0},
       kThrowArcMax,
       0,
       {kThrowArcMax, 0, 0, false}},
      {"speed 0 counts as 1", {0, 0, 0}, {2, 0, 0}, 0, 0, {1, 0, 0, true}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(throw_arc(k.from, k.to, k.speed, k.gravity), k.want) << k.what;
  }
}

TEST(ThrowArc, AReachableFlightEndsAtTheTargetWithinRounding) {
  const WorldPoint from{100, 200, 10};
  const WorldPoint to{700, -100, 40};
  const std::int32_t gravity = 3;
  const ThrowArc arc = throw_arc(from, to, 70, gravity);
  ASSERT_TRUE(arc.reachable);
  const std::int64_t ticks = (to.x - from.x + arc.vx / 2) / arc.vx;
  WorldPoint at = from;
  for (std::int64_t k = 0; k < ticks; ++k) {
    at.x += arc.vx;
    at.y += arc.vy;
    at.z += arc.vz - gravity * static_cast<std::int32_t>(k);
  }
  // Each division truncates: under 2 units off a tick.
  EXPECT_NEAR(at.x, to.x, 2 * ticks);
  EXPECT_NEAR(at.y, to.y, 2 * ticks);
  EXPECT_NEAR(at.z, to.z, 2 * ticks);
}

}  // namespace
