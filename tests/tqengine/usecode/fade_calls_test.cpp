// The fade and inversion intrinsics as scripts use them: each fade hands a
// pid that ends when the screen arrives; priorities decide which fade wins.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/fade.hpp"

namespace {

// Calls the fade and inversion intrinsics by number and follows the screen state as the machine
// ticks. A call that starts something returns a pid, and a refused one returns 0. The state
// changes at the call itself, while the colours move only with ticks, so several calls can be made
// in a row before one tick shows the outcome. A fade of n steps needs n + 1 ticks, because the
// first one shows the starting matrix.
constexpr std::uint16_t kToBlack = 0x0DE, kFromBlack = 0x0DF, kToTransform = 0x0E0,
                        kLightning = 0x0E1, kToWhite = 0x0E2, kFromWhite = 0x0E3, kInvert = 0x0C8;

struct Screen {
  Screen() {
    m.vm.print_line = [](std::string_view) {};
  }
  // args holds the raw argument bytes, each word low byte first: {2, 0, 10, 0} passes 2 and then
  // 10.
  std::uint16_t call(std::uint16_t number, Bytes args = {}) {
    return static_cast<std::uint16_t>(
        procs::call_intrinsic_detached(m.vm, m.host, m.file, number, args));
  }
  bool alive(std::uint16_t pid) {
    const Process* p = m.slot(pid);
    return p != nullptr && !p->finished;
  }
  const FadeState& fade() { return m.vm.fade; }

  uctest::Machine m{"class Main\nmain:\n suspend\n"};
};

const ColourMatrix kIdentity = fade::start(0);

// total_steps divides the mix, so it is 1 even for a fade of zero steps, which still arrives on
// the first tick.
TEST(FadeCalls, FadeToBlackOfZeroStepsIsBlackAndEndsOnTheFirstStep) {
  Screen s;
  const std::uint16_t pid = s.call(kToBlack, {0, 0});
  ASSERT_NE(pid, 0);
  EXPECT_EQ(s.m.slot(pid)->type, 0xF0);
  EXPECT_EQ(s.fade().total_steps, 1);
  s.m.tick();
  EXPECT_EQ(s.fade().current, fade::kBlack);
  EXPECT_FALSE(s.fade().active);
  EXPECT_FALSE(s.alive(pid));
}

TEST(FadeCalls, AFadeWithoutArgumentTakesThirtyStepsAndItsPidEndsOnArrival) {
  Screen s;
  const std::uint16_t pid = s.call(kToWhite);
  s.m.tick(30);
  EXPECT_NE(s.fade().current, fade::kWhite);
  EXPECT_TRUE(s.alive(pid));
  s.m.tick();
  EXPECT_EQ(s.fade().current, fade::kWhite);
  EXPECT_FALSE(s.alive(pid));

  Screen black;
  black.call(kToBlack);
  EXPECT_EQ(black.fade().total_steps, 30);
  EXPECT_EQ(black.fade().start, kIdentity);
}

// The second argument is the priority: 5 against a running 10 is refused and must leave the state
// untouched, while 10 against 10 takes over.
TEST(FadeCalls, ALowerPriorityTransformIsRefusedAndAnEqualOneReplaces) {
  Screen s;
  const std::uint16_t first = s.call(kToTransform, {2, 0, 10, 0});
  ASSERT_NE(first, 0);
  s.m.tick(5);
  // Copied by value, because fade() refers to the live state that the next calls change.
  const FadeState before = s.fade();
  EXPECT_EQ(s.call(kToTransform, {1, 0, 5, 0}), 0);
  EXPECT_EQ(s.fade().target, before.target);
  EXPECT_EQ(s.fade().steps_left, before.steps_left);
  EXPECT_EQ(s.fade().transform_kind, 2);

  const std::uint16_t second = s.call(kToTransform, {1, 0, 10, 0});
  ASSERT_NE(second, 0);
  EXPECT_EQ(s.fade().target, fade::start(1));
  EXPECT_EQ(s.fade().start, before.current);  // from the matrix shown now
  EXPECT_EQ(s.fade().total_steps, 45);
  EXPECT_EQ(s.fade().transform_kind, 1);
  // The replaced fade's pid still ends on its own schedule.
  s.m.tick(41);
  // The first fade has now had 5 + 41 = 46 ticks, one more than its 45 steps; the second has had
  // only 41.
  EXPECT_FALSE(s.alive(first));
  EXPECT_TRUE(s.alive(second));
}

TEST(FadeCalls, LightningStrikesOnlyOverNoFadeOrAnotherBolt) {
  Screen s;
  s.call(kToBlack);
  EXPECT_EQ(s.call(kLightning), 0);
  EXPECT_EQ(s.fade().target, fade::kBlack);

  Screen calm;
  ASSERT_NE(calm.call(kLightning), 0);
  EXPECT_EQ(calm.fade().start, fade::kWhite);
  EXPECT_EQ(calm.fade().priority, -1);
  EXPECT_EQ(calm.fade().total_steps, 16);
  EXPECT_NE(calm.call(kLightning), 0);
  // Black and white fades always start, over a bolt too.
  EXPECT_NE(calm.call(kFromWhite), 0);
  EXPECT_EQ(calm.fade().priority, 32767);
}

// The transform is remembered from its call, although the fade to black replaces it before any
// tick. Three ticks then complete the fade back of 2 steps.
TEST(FadeCalls, FadesBackReturnToTheChosenTransform) {
  Screen s;
  s.call(kToTransform, {1, 0, 0, 0});
  s.call(kToBlack, {0, 0});
  s.call(kFromBlack, {2, 0});
  s.m.tick(3);
  EXPECT_EQ(s.fade().current, fade::start(1));  // grey, not full colour
  s.call(kFromWhite);
  EXPECT_EQ(s.fade().target, fade::start(1));
}

TEST(FadeCalls, TheLongestFadeMixesASaturatedMatrixWithoutOverflow) {
  Screen s;
  s.call(kToTransform, {5, 0, 0, 0});
  s.call(kToBlack, {0, 0});
  s.m.tick();
  const std::uint16_t pid = s.call(kFromBlack, {0xFF, 0xFF});
  EXPECT_EQ(s.fade().total_steps, 65535);
  EXPECT_EQ(s.m.slot(pid)->timer()->ticks_left, 65536u);
  // Stepping a copy drives the mix alone through 65,535 steps, without ticking the whole machine.
  FadeState f = s.fade();
  fade::step(f);
  EXPECT_EQ(f.current, fade::kBlack);
  while (f.steps_left > 32768) fade::step(f);
  fade::step(f);                   // L = 32768
  EXPECT_EQ(f.current[0], 1663);   // 32767 × 3328 / 65535, truncated
  EXPECT_EQ(f.current[1], -511);   // toward zero
  EXPECT_EQ(f.current[10], 1919);  // 32767 × 3840 / 65535
  while (f.steps_left > 1) fade::step(f);
  fade::step(f);  // L = 1
  EXPECT_EQ(f.current[10], 3839);
  EXPECT_EQ(f.current[9], -1023);
  fade::step(f);
  EXPECT_EQ(f.current, fade::start(5));
  EXPECT_FALSE(f.active);
}

// A repeated call turns the running inversion round instead of starting another, so the target
// flips between 32768 and 0 under one pid.
TEST(FadeCalls, InvertingTwiceInOneTickKeepsOnePidAndTheTarget) {
  Screen s;
  const std::uint16_t a = s.call(kInvert);
  EXPECT_EQ(s.m.vm.level_ramp.target, 32768);
  const std::uint16_t b = s.call(kInvert);
  EXPECT_EQ(a, b);
  EXPECT_EQ(s.m.vm.level_ramp.target, 0);
  EXPECT_EQ(s.call(kInvert), a);
  EXPECT_EQ(s.m.vm.level_ramp.target, 32768);
}

TEST(FadeCalls, TheScreenTurnsOverInSixtyStepsAndWakesItsWaiter) {
  uctest::Machine m(R"(
class Main
main:
  calli 0 0xC8
  push pid
  push ret.w
  implies
  suspend
  push.w 1
  suspend
)");
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);
  m.tick(59);  // the ramp moved 59 steps
  EXPECT_EQ(m.vm.level_ramp.level, 32760);
  // At 32760 the level is still 8 short of its target, so the script keeps waiting; it is released
  // in the same tick in which the ramp arrives.
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);
  m.tick();
  EXPECT_EQ(m.vm.level_ramp.level, 32768);
  EXPECT_EQ(m.slot(pid)->wait_kind, 0);
  EXPECT_FALSE(m.vm.level_ramp.inverter_pid);
  // Turning back makes a new pid.
  m.tick();
  const std::int32_t back = procs::call_intrinsic_detached(m.vm, m.host, m.file, 0xC8, {});
  EXPECT_NE(back, 0);
  EXPECT_EQ(m.vm.level_ramp.target, 0);
}

}  // namespace
