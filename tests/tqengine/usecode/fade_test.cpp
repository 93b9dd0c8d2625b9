// The screen fade and the inversion ramp that the scheduler steps.

#include <gtest/gtest.h>

#include "tqengine/src/usecode/fade.hpp"

namespace {

// Drives the fade and ramp functions directly on plain state structs, with no machine or script,
// to pin down their matrices, step counts and rounding.
TEST(Fade, PaletteTransformsByKindWithIdentityBeyondSeven) {
  const ColourMatrix identity{2048, 0, 0, 0, 0, 2048, 0, 0, 0, 0, 2048, 0};
  EXPECT_EQ(fade::start(0), identity);
  EXPECT_EQ(fade::start(8), identity);
  EXPECT_EQ(fade::start(0xFFFF), identity);
  EXPECT_EQ(fade::start(1)[1], 1024);
  EXPECT_EQ(fade::start(5)[1], -1024);
  EXPECT_EQ(fade::start(7)[8], 2048);
}

// Two steps take three calls: the start, the halfway mix (1024 in entry 3) and the target, where
// active is cleared.
TEST(Fade, StepsFromStartToTargetAndStopsThere) {
  FadeState f;
  f.active = true;
  f.start = fade::kWhite;
  f.target = fade::kBlack;
  f.steps_left = 2;
  f.total_steps = 2;
  fade::step(f);
  EXPECT_EQ(f.current, fade::kWhite);  // the first step shows the start
  fade::step(f);
  EXPECT_EQ(f.current[3], 1024);
  fade::step(f);
  EXPECT_EQ(f.current, fade::kBlack);
  EXPECT_FALSE(f.active);
  f.current[0] = 5;
  fade::step(f);  // an idle fade changes nothing
  EXPECT_EQ(f.current[0], 5);
}

// With 1 of 3 steps left the start counts for one third; rounding down instead would give -342.
TEST(Fade, MixTruncatesTowardZero) {
  FadeState f;
  f.active = true;
  f.start = fade::start(5);  // holds negative values
  f.target = fade::kBlack;
  f.steps_left = 1;
  f.total_steps = 3;
  fade::step(f);
  EXPECT_EQ(f.current[1], -341);  // -1024 / 3
  EXPECT_EQ(f.current[0], 1109);  // 3328 / 3
  EXPECT_FLOAT_EQ(fade::matrix(f)[0], 1109.0f / 2048.0f);
}

// level_ramp returns true only on the call that arrives, which the loop does not count, hence
// steps + 1.
TEST(Fade, LevelRampMovesEverySecondStepAndWrapsPastTheTable) {
  LevelRamp r;
  r.target = 32768;
  int steps = 0;
  while (!fade::level_ramp(r)) ++steps;
  EXPECT_EQ(steps + 1, 60);
  EXPECT_EQ(r.level, 32768);
  EXPECT_FALSE(fade::level_ramp(r));  // arrived: nothing moves
  r.level = 65528;
  r.target = 0;
  // A counter of 1 makes the very next call one that moves, so a single call takes 65528 to 0.
  r.counter = 1;
  EXPECT_TRUE(fade::level_ramp(r));
  EXPECT_EQ(r.level, 0);
}

}  // namespace
