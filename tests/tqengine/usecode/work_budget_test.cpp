// What one run and one tick may cost: a run's budget counts the work of its
// costly instructions beside the instructions themselves, and once a tick's
// runs have done their bound of work no process runs until the next tick.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/vm/exec.hpp"

namespace {

// Process `n` makes a 64 KiB string by doubling, then copies and frees it
// in a loop, counting the copies in global word n (bits 16n on).
std::string copying_class(int processes) {
  std::string source = "class Main\n";
  for (int n = 0; n < processes; ++n) {
    source += fmt::format("copier_{}:\n  init 2\n  push str \"abcdefgh\"\n  pop.w bp -2\n", n);
    for (int i = 0; i < 13; ++i) {
      source += "  push.w bp -2\n  push str bp -2\n  str concat\n  pop.w bp -2\n";
    }
    source += fmt::format(R"(again_{0}:
  push str bp -2
  free str sp 0
  add sp -2
  push global {1} 16
  push.b 1
  add
  pop global {1} 16
  jmp again_{0}
)",
                          n, 16 * n);
  }
  // The same count of instructions a turn, on a string of eight bytes.
  source += R"(short:
  init 2
  push str "abcdefgh"
  pop.w bp -2
again_short:
  push str bp -2
  free str sp 0
  add sp -2
  push global 0x200 16
  push.b 1
  add
  pop global 0x200 16
  jmp again_short
)";
  return source;
}

std::uint16_t copies(const uctest::Machine& m, std::size_t at) {
  return static_cast<std::uint16_t>(m.vm.global_bytes[at] | (m.vm.global_bytes[at + 1] << 8));
}

TEST(WorkBudget, CopiesOfALongStringCountAgainstTheRunsBudget) {
  uctest::Machine m(copying_class(1));
  const std::uint16_t pid = m.start("Main", "copier_0");
  const std::uint16_t plain = m.start("Main", "short");
  m.tick();
  // A copy of 64 KiB costs about 256 instructions' time, and is charged so:
  // the run yields after some 70 copies instead of 2,500.
  EXPECT_GT(copies(m, 0), 60);
  EXPECT_LT(copies(m, 0), 80);
  // Short strings cost their instructions and a unit for each allocation
  // and free: 20,000 units give 2,000 turns of ten.
  EXPECT_GT(copies(m, 0x40), 1900);
  ASSERT_NE(m.slot(pid), nullptr);
  EXPECT_TRUE(m.slot(pid)->runnable()) << "it yielded, and runs on next tick";
  m.tick();
  EXPECT_GT(copies(m, 0), 130);
  EXPECT_EQ(m.lines, std::vector<std::string>{});
  EXPECT_NE(m.slot(plain), nullptr);
}

// With the tick's bound lowered to two and a half runs' budgets, the first
// two processes run their whole budget, the third until the bound, and the
// last two not at all; the next tick starts again from the first slot.
TEST(WorkBudget, NoProcessRunsPastTheTicksBoundOfWork) {
  uctest::Machine m(copying_class(5));
  m.vm.tick_work_limit = exec::kBudget * 5 / 2;
  for (int n = 0; n < 5; ++n) m.start("Main", fmt::format("copier_{}", n));
  m.tick();
  EXPECT_GT(copies(m, 0), 60);
  EXPECT_GT(copies(m, 2), 60);
  EXPECT_GT(copies(m, 4), 20);
  EXPECT_LT(copies(m, 4), copies(m, 2) * 2 / 3);
  EXPECT_EQ(copies(m, 6), 0);
  EXPECT_EQ(copies(m, 8), 0);
  EXPECT_LE(m.vm.tick_work, m.vm.tick_work_limit + 300) << "past the bound by one instruction";
  const std::uint16_t first = copies(m, 0);
  m.tick();
  EXPECT_GT(copies(m, 0), first);
  EXPECT_EQ(copies(m, 8), 0);
  EXPECT_TRUE(m.lines.empty());
}

// A child run at once inside its parent's instruction has its own budget;
// once the tick's bound is reached it waits for its turn instead.
TEST(WorkBudget, ANestedRunPastTheBoundWaitsForItsTurn) {
  uctest::Machine m(R"(
class Main
main:
  push.d 0
  spawn 0 0 Main child
  suspend
  end
child:
  push.w 1
  pop global 0 16
  suspend
  end
)");
  const std::uint16_t pid = m.start("Main", "main");
  m.vm.tick_work_limit = 0;
  m.tick();
  EXPECT_EQ(m.vm.global_bytes[0], 0) << "nothing ran";
  m.vm.tick_work_limit = vm::kTickWork;
  m.tick();
  EXPECT_EQ(m.vm.global_bytes[0], 1) << "the child ran inside its parent";
  EXPECT_NE(m.slot(pid), nullptr);
}

}  // namespace
