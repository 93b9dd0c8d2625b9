// The controller's walking: the dead zone's rescale, the stick's eighths and
// the D-pad.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "tqview/src/ui/input/pad_walk.hpp"

namespace {

using pad::PadWalk;
using Dpad = std::vector<std::pair<std::int8_t, std::int8_t>>;

constexpr float kDeadZone = 0.2f;

float length(std::array<float, 2> v) { return std::hypot(v[0], v[1]); }

TEST(PadDeadZone, RescalesFromTheDeadZoneToTheRim) {
  struct Case {
    float push, after;
    std::optional<PadWalk> walk;  // pushed straight right
  };
  const Case cases[] = {
      {0.2f, 0.0f, std::nullopt},               // at the dead zone: nothing
      {0.4f, 0.25f, PadWalk{1, false, true}},   // a light push steps carefully
      {0.6f, 0.5f, PadWalk{1, false, false}},   // walks
      {0.9f, 0.875f, PadWalk{1, true, false}},  // runs
      {1.0f, 1.0f, PadWalk{1, true, false}},
      {1.3f, 1.0f, PadWalk{1, true, false}},  // a corner past the rim stays at full length
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(length(pad::past_dead_zone({c.push, 0}, kDeadZone)), c.after, 1e-5f) << c.push;
    EXPECT_EQ(pad::walk_from({c.push, 0}, kDeadZone, {}), c.walk) << c.push;
  }
  // The direction is kept through the rescale.
  const auto v = pad::past_dead_zone({-0.36f, 0.48f}, kDeadZone);  // length 0.6
  EXPECT_NEAR(v[0], -0.3f, 1e-5f);
  EXPECT_NEAR(v[1], 0.4f, 1e-5f);
}

TEST(PadDeadZone, AnImpossibleDeadZoneNeverTurnsTheStickRound) {
  // A stick in the corner reaches past 1, beyond such a dead zone.
  for (const float d : {1.0f, 1.2f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const auto v = pad::past_dead_zone({1.0f, 1.0f}, d);
    for (const float c : v) {
      EXPECT_GE(c, 0.0f) << d;
      EXPECT_FALSE(std::isnan(c)) << d;
    }
  }
}

TEST(PadWalkDirection, TheStickGivesTheGamesEighths) {
  struct Case {
    float x, y;
    std::uint8_t direction;
  };
  const Case cases[] = {
      {1, 0, 1},      {0, 1, 3},       {0, -1, 7},  {-1, 0, 5},   {1, -1, 0},
      {1, 1, 2},      {-1, 1, 4},      {-1, -1, 6}, {1, 0.4f, 1},  // 21.8 degrees: still right
      {1, 0.42f, 2},                                               // 22.8 degrees: down-right
      {0.38f, -1, 7}, {-0.42f, -1, 6},
  };
  for (const Case& c : cases) {
    const auto walk = pad::walk_from({c.x, c.y}, kDeadZone, {});
    ASSERT_TRUE(walk) << c.x << ", " << c.y;
    EXPECT_EQ(walk->direction, c.direction) << c.x << ", " << c.y;
  }
}

TEST(PadWalkDirection, AnAngleThatIsNotANumberCountsAsTheFirstEighth) {
  // An infinite push passes the dead zone but leaves no angle.
  const float inf = std::numeric_limits<float>::infinity();
  const auto walk = pad::walk_from({inf, inf}, kDeadZone, {});
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->direction, 1);
  // A stick that reports nothing readable does not walk at all.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(pad::walk_from({nan, 0.5f}, kDeadZone, {}));
}

TEST(PadWalkDirection, TheDpadsSumsGiveTheDirectionAndTheStickWins) {
  struct Case {
    Dpad held;
    std::optional<std::uint8_t> direction;
  };
  const Case cases[] = {
      {{{0, -1}, {1, 0}}, 0},             // up and right
      {{{0, -1}, {0, 1}}, std::nullopt},  // up and down cancel
      {{{0, -1}, {0, 1}, {-1, 0}}, 5},    // ... but left still walks
      {{{1, 0}, {1, 0}, {-1, 0}}, 1},     // sums, then signs
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto walk = pad::walk_from({0.1f, 0}, kDeadZone, c.held);
    EXPECT_EQ(walk ? std::optional(walk->direction) : std::nullopt, c.direction);
    if (walk) {
      EXPECT_FALSE(walk->run);
      EXPECT_FALSE(walk->careful);
    }
  }
  const Dpad up{{0, -1}};
  EXPECT_EQ(pad::walk_from({-0.9f, 0}, kDeadZone, up), (PadWalk{5, true, false}));
}

TEST(PadWalkInput, WalksWithTheChosenStickOnlyWhileControllersAreOn) {
  App a;
  EXPECT_FALSE(pad::walk_input(a)) << "no controllers";
  a.services.pads.emplace();
  a.services.pads->left_stick = {0, 1};
  a.services.pads->right_stick = {-1, 0};
  EXPECT_EQ(pad::walk_input(a)->direction, 3);
  EXPECT_EQ(pad::pointer_stick(a), (std::array<float, 2>{-1, 0}));
  a.options.swap_sticks = true;
  EXPECT_EQ(pad::walk_input(a)->direction, 5);
  EXPECT_EQ(pad::pointer_stick(a), (std::array<float, 2>{0, 1}));
  a.options.pad = false;
  EXPECT_FALSE(pad::walk_input(a));
}

}  // namespace
