// The scheduler's tick, waiting and waking through scripts, spawned
// processes and nested runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scoped_env.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"

namespace {

using uctest::Machine;

std::uint16_t scheduler_native(UsecodeVm& vm) {
  // The process has a native body in place of script code, with item 0 and type 0. It stays
  // unfinished until a test or the machine finishes it, which makes it something to wait on. On a
  // fresh machine it gets pid 1.
  return procs::insert(vm, std::nullopt, NativeBody{}, 0, 0);
}

TEST(Scheduler, ImpliesWaitsUntilTheAwaitedProcessIsAnswered) {
  Machine m(R"(
class Main
main:
  push pid        ; b: this process
  push.w 1        ; a: the question
  implies
  push.w 3        ; runs on: implies does not yield
  suspend
  push result
  suspend
)");
  // This must come before the script is started: the script names pid 1 as a constant, and pids
  // are handed out in order from 1.
  const std::uint16_t question = scheduler_native(m.vm);
  const std::uint16_t pid = m.start("Main", "main");
  // The first tick runs to the suspend. The second would go on to push the result if the wait did
  // not hold the process back.
  m.tick(2);
  EXPECT_EQ(m.slot(pid)->wait_kind, 1);
  // The newest word comes first: the 3 pushed after `implies`, then the word 1 that `implies` left
  // on the stack.
  EXPECT_EQ(m.frame_bytes(pid), "03000100");
  procs::finish(m.vm, question, 77);
  m.tick();
  // The answer 77 is 0x4D and is pushed as four bytes, low byte first, on top of the two words
  // already there.
  EXPECT_EQ(m.frame_bytes(pid), "4d00000003000100");
  // The answered process went at the end of the tick its waiter ran in.
  EXPECT_EQ(m.slot(question), nullptr);
}

TEST(Scheduler, ImpliesOnAFinishedProcessTakesItsResultAndOnPidZeroGoesOn) {
  Machine m(R"(
class Main
main:
  push pid
  push.w bp 6     ; the pid to wait on, an argument
  implies
  push result
  suspend
)");
  const std::uint16_t done = scheduler_native(m.vm);
  procs::finish(m.vm, done, 9);
  // Arguments are raw stack bytes, low byte first. The cast loses nothing because the pid is 1 on
  // a fresh machine.
  const std::uint8_t on_done[] = {static_cast<std::uint8_t>(done), 0};
  const std::uint8_t on_zero[] = {0, 0};
  const std::uint16_t a = m.start("Main", "main", {}, on_done);
  const std::uint16_t b = m.start("Main", "main", {}, on_zero);
  // `run_process` takes a position in the process table, not a pid: the finished process is at 0,
  // so the two scripts are at 1 and 2. Both run past `implies` to their suspend in a single run.
  vm::run_process(m.vm, 1, m.host, m.file);
  vm::run_process(m.vm, 2, m.host, m.file);
  EXPECT_EQ(m.slot(a)->result, 9);
  EXPECT_EQ(m.slot(a)->wait_kind, 0);
  EXPECT_EQ(m.slot(b)->wait_kind, 0);  // a refused start is never waited on
  // Four zero bytes of result lie above the zero word left by `implies`.
  EXPECT_EQ(m.frame_bytes(b), "000000000000");
}

TEST(Scheduler, SpawnRunsTheChildAtOnceWithItsThisAndArguments) {
  Machine m(R"(
class Main
main:
  push.w 7              ; the argument
  push.d 0x8002012C     ; a heap pointer reads as its id: this = item 300
  spawn 2 2 Main child
  push ret.w
  suspend
child:                  ; bp + 6 the this pointer, bp + 10 the argument
  push.w bp 10
  w2d
  pop.d result
  ret
)");
  const std::uint16_t parent = m.start("Main", "main");
  vm::run_process(m.vm, 0, m.host, m.file);
  const std::uint16_t child = 2;
  // The child's pid 2 lies above the argument 7. The spawn took the four bytes of the this pointer
  // off the parent's stack but left the argument there.
  EXPECT_EQ(m.frame_bytes(parent), "02000700");
  ASSERT_NE(m.slot(child), nullptr);
  // The child has already ended although only the parent's slot was run. It can still be looked up
  // because no tick has ended to remove finished processes.
  EXPECT_TRUE(m.slot(child)->finished);
  EXPECT_EQ(m.slot(child)->result, 7);
  EXPECT_EQ(m.slot(child)->item, 300);
}

TEST(Scheduler, SpawnOfAMissingClassStartsAChildThatFails) {
  Machine m("class Main\nmain:\n push.d 0\n spawn 0 0 9 0\n suspend\n");
  m.start("Main", "main");
  m.tick();
  // The spawn itself succeeds and gives the child pid 2; the missing class is noticed when the
  // child runs. One line in all shows that the parent did not fail with it.
  EXPECT_EQ(m.lines, std::vector<std::string>{"usecode: pid 2 class 0x9 ip 0xc: no class 0x9"});
}

TEST(Scheduler, SpawnInlineRunsACopyOfTheFrameThatEndsAtItsReturn) {
  Machine m(R"(
class Main
main:
  init 2
  push.w 5
  pop.w bp -2
  spawn inline Main body 0
  suspend
body:
  push.w bp -2
  w2d
  pop.d result
  ret
)");
  const std::uint8_t item[] = {0x2C, 0x01};
  const std::uint16_t parent = m.start("Main", "main", item);
  vm::run_process(m.vm, 0, m.host, m.file);
  // An inline spawn leaves the child's pid 2 on the stack by itself, above the local 5, without a
  // `push ret.w`.
  EXPECT_EQ(m.frame_bytes(parent), "02000500");
  const Process& child = *m.slot(2);
  EXPECT_TRUE(child.finished);
  EXPECT_EQ(child.result, 5);
  EXPECT_EQ(child.item, 300);
  EXPECT_EQ(child.type, 0);
  // The parent's own frame is untouched.
  const ProcessStack& s = *m.slot(parent)->stack();
  // At bp lie the saved bp, 0, and from bp + 2 the four bytes of the return address, all 0xFF. The
  // child needs a return address of its own, which must go into its copy and not here.
  EXPECT_EQ(stack::read_at(s, s.bp, 6), (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Scheduler, SpawnInlineFromAFrameAtTheStacksEndDropsTheBytesOutside) {
  // The routine returns with a bp of 4093 that it wrote into its frame; the
  // inline child's return address then lies at 4095 to 4098.
  Machine m(R"(
class Main
main:
  call Main tweak
  spawn inline Main body 0
  suspend
tweak:
  push.w 4093
  pop.w bp 0
  ret
body:
  push.d 3
  pop.d result
  end
)");
  const std::uint16_t parent = m.start("Main", "main");
  vm::run_process(m.vm, 0, m.host, m.file);
  // The routine overwrote its saved bp, and its return loaded that value as the caller's bp. The
  // stack is 4096 bytes, so of the child's return address only the byte at 4095 fits. The body
  // closes with `end`, not `ret`, and so never reads it.
  EXPECT_EQ(m.slot(parent)->stack()->bp, 4093u);
  const Process& child = *m.slot(2);
  EXPECT_TRUE(child.finished);
  EXPECT_EQ(child.result, 3);
  EXPECT_TRUE(m.lines.empty());
}

TEST(Scheduler, ExcludeEndsAProcessWhenAnotherOfItsItemAndTypeLives) {
  Machine m(R"(
class Main
main:
  exclude
  push.w 1
  suspend
)");
  const std::uint8_t item[] = {0x2C, 0x01};
  const std::uint8_t other[] = {0x2D, 0x01};
  const auto first = m.start("Main", "main", item);
  const auto second = m.start("Main", "main", item);
  const auto alone = m.start("Main", "main", other);
  // The first process finds the second alive, though it has not run yet, and ends. When the
  // second's turn comes the first is finished and no longer counts, so one of the pair survives.
  // The third has item 301 and meets no rival.
  m.tick();
  EXPECT_EQ(m.slot(first), nullptr);  // ended with 0 while the second lived
  EXPECT_EQ(m.frame_bytes(second), "0100");
  EXPECT_EQ(m.frame_bytes(alone), "0100");
}

TEST(Scheduler, ExcludeWithTypeSixMatchesEveryType) {
  Machine m(R"(
class Main
main:
  push.w 6
  push.w 300
  set info
  exclude
  push.w 1
  suspend
)");
  // The type 0x100 differs from the script's 6, so an exact comparison would let both live. The
  // script gives itself item 300 and type 6 with `set info` before it excludes.
  procs::insert(m.vm, std::nullopt, NativeBody{}, 300, 0x100);
  const auto pid = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.slot(pid), nullptr);
}

TEST(Scheduler, ProcessesStartedDuringATickRunInThatTick) {
  // The child yields inside its nested run and runs again at its own turn.
  Machine m(R"(
class Main
main:
  push.d 0
  spawn 0 0 Main child
  suspend
child:
  push.w 1
  suspend
  push.w 2
  suspend
)");
  m.start("Main", "main");
  m.tick();
  // Both words are there after one tick: 1 from the nested run inside the parent's spawn, 2 from
  // the child's own turn later in the same tick.
  EXPECT_EQ(m.frame_bytes(2), "02000100");
}

TEST(Scheduler, NestedRunsGoSixtyFourDeep) {
  // Each process spawns one with its argument less one, until 0.
  Machine m(R"(
class Main
main:
  push.w bp 6
  jne leaf
  push.w bp 6
  push.b 1
  sub
  push.d 0
  spawn 2 0 Main main
  end
leaf:
  end
)");
  const std::uint8_t depth[] = {70, 0};
  m.start("Main", "main", {}, depth);
  vm::run_process(m.vm, 0, m.host, m.file);
  // The process at index i has the argument 70 - i. The outer run and 64 nested ones cover indexes
  // 0 to 64, and the last of them still creates index 65, with argument 5, but does not run it.
  ASSERT_EQ(m.vm.processes.size(), 66u);
  for (std::size_t i = 0; i <= 64; ++i) EXPECT_TRUE(m.vm.processes[i].finished) << i;
  EXPECT_TRUE(m.vm.processes[65].runnable());  // the 65th waits for its turn
  EXPECT_EQ(m.vm.nesting_depth, 0u);
  // The remaining process now starts from depth 0 again and spawns the last five, with arguments 4
  // down to 0, well within the limit.
  m.tick();
  EXPECT_EQ(vm::live_count(m.vm), 0u);
  EXPECT_TRUE(m.vm.processes.empty());
  EXPECT_TRUE(m.lines.empty());
}

TEST(Scheduler, TickStepsTheFadeAndFinishesTheInverterOnArrival) {
  Machine m("class Main\nmain:\n suspend\n");
  const auto inverter = scheduler_native(m.vm);
  m.vm.level_ramp.target = 32768;
  m.vm.level_ramp.inverter_pid = inverter;
  m.vm.fade.active = true;
  m.vm.fade.start = m.vm.fade.current;
  m.vm.fade.target = fade::kBlack;
  m.vm.fade.steps_left = 0;
  m.vm.fade.total_steps = 1;
  m.tick();
  EXPECT_EQ(m.vm.fade.current, fade::kBlack);
  EXPECT_FALSE(m.vm.fade.active);
  // With the tick above this makes 59, one short of the level's arrival, so the inverter must
  // still be waiting. The next tick reaches the target, finishes the process, removes it and
  // clears its pid.
  m.tick(58);
  EXPECT_FALSE(m.slot(inverter)->finished);
  m.tick();
  EXPECT_EQ(m.vm.level_ramp.level, 32768);
  EXPECT_EQ(m.slot(inverter), nullptr);
  EXPECT_FALSE(m.vm.level_ramp.inverter_pid);
  EXPECT_EQ(m.vm.tick_counter, 60u);
}

TEST(Scheduler, MakeSizesTheGlobalsAndCopiesTheSavedOnes) {
  Machine m("class Main\nwords 20000 100\nmain:\n suspend\n");
  const Bytes saved = {1, 2, 3};
  const UsecodeVm made = vm::make(m.file, saved);
  // The 20,000 and 100 declared by the class file are counted as bits: 20,100 bits are 2512.5
  // bytes, rounded up to 2513. A file that declares none still gets 1024 bytes, as checked below.
  EXPECT_EQ(made.global_bytes.size(), (20100u + 7) / 8);
  EXPECT_EQ(made.global_bytes[2], 3);
  EXPECT_EQ(vm::make(m.file, std::nullopt).next_pid, 1);
  Machine small("class Main\nmain:\n suspend\n");
  EXPECT_EQ(vm::make(small.file, std::nullopt).global_bytes.size(), 1024u);
}

TEST(Scheduler, TraceFlagsFollowThePresenceOfTheirVariables) {
  Machine m("class Main\nmain:\n suspend\n");
  {
    const support::ScopedEnv trace("UC_TRACE", "");
    const support::ScopedEnv calls("UC_CALLS", nullptr);
    // The variables are read each time a machine is made, so they must be set before this call.
    // The inner block ends their scope before the opposite pairing is tried.
    const UsecodeVm made = vm::make(m.file, std::nullopt);
    EXPECT_TRUE(made.trace);
    EXPECT_FALSE(made.trace_calls);
  }
  const support::ScopedEnv trace("UC_TRACE", nullptr);
  const support::ScopedEnv calls("UC_CALLS", "1");
  const UsecodeVm made = vm::make(m.file, std::nullopt);
  EXPECT_FALSE(made.trace);
  EXPECT_TRUE(made.trace_calls);
}

TEST(Scheduler, ARunningProcessesStackReadsAsZerosThroughItsPid) {
  // The grandchild's this-bytes come through a pointer into the parent's
  // local, while the parent's stack is out for its run.
  Machine m(R"(
class Main
main:
  init 2
  push.w 0x1234
  pop.w bp -2
  push.d 0
  spawn 0 0 Main child
  suspend
child:
  push.d 0x00010FF8     ; pid 1, offset 4088: the parent's local
  spawn 0 2 Main grand
  end
grand:
  end
)");
  m.start("Main", "main");
  vm::run_process(m.vm, 0, m.host, m.file);
  ASSERT_EQ(m.vm.processes.size(), 3u);
  // The local at offset 4088 is bp - 2 with bp at 4090, and holds 0x1234. Item 0 shows that the
  // read through pid 1 gave zeros in place of that value.
  EXPECT_EQ(m.vm.processes[2].item, 0);
  // After the run the parent's stack is back in its slot with the local unchanged.
  EXPECT_EQ(stack::local_word(*m.vm.stack_of(1), -2), 0x1234);
}

TEST(Scheduler, AChildsHeapRefusalFailsOnlyTheChild) {
  Machine m(R"(
class Main
main:
  push.d 0
  spawn 0 0 Main child
  push.w 1
  suspend
child:
  push str "too long"
  end
)");
  // The string has eight characters and the budget is four bytes, so the child's push is refused.
  m.vm.heap.budget = 4;
  const std::uint16_t parent = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.lines, std::vector<std::string>{
                         "usecode: pid 2 class 0x0 ip 0xa8: script heap over its byte budget"});
  // The heap is shared, so the child's failure must be settled before the parent goes on;
  // otherwise the parent would not reach its push of 1.
  EXPECT_EQ(m.frame_bytes(parent), "0100");
}

}  // namespace
