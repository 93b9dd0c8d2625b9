// The usecode machine: instructions a second in a tight arithmetic loop, in
// a call-heavy loop and in a summing loop of 10^7 rounds checked against
// its value (with and without the fused runs, and the same loop in Lua 5.4,
// bench/sum_loop.lua, in the same run), the scheduler's cost per tick with
// 1,024 processes in the table, and reads through pointers into the stacks
// of 1,023 others.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/uc_assembler.hpp"
#include "tests/support/usecode_host.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/exec.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

// Counts up a local forever: five simple instructions a round.
constexpr const char* kArithmetic = R"(
class Main
main:
  init 2
again:
  push.w bp -2
  push.b 1
  add
  pop.w bp -2
  jmp again
)";

// A call, a return and a jump a round.
constexpr const char* kCalls = R"(
class Main
main:
  call Main leaf
  jmp main
leaf:
  ret
)";

void run_loop(benchmark::State& state, const char* source) {
  const auto uc = support::assemble(source);
  const UsecodeFile file = uc.file();
  UsecodeVm vm = vm::make(file, std::nullopt);
  support::EmptyHost host;
  procs::start(vm, 0, uc.label("Main", "main"), {}, {});
  for (auto _ : state) {
    vm.tick_work = 0;                    // each run the first of its tick
    vm::run_process(vm, 0, host, file);  // yields after its 20,000 instructions
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * exec::kBudget);
}

void BM_UsecodeArithmeticLoop(benchmark::State& state) { run_loop(state, kArithmetic); }
BENCHMARK(BM_UsecodeArithmeticLoop);

void BM_UsecodeCallLoop(benchmark::State& state) { run_loop(state, kCalls); }
BENCHMARK(BM_UsecodeCallLoop);

// s = (s + i * 3) % 65536 for i = 1 ... n, in dwords: 17 instructions a
// round, then the process ends with s. A common yardstick for small
// interpreters, so the rate compares directly; 10^7 rounds keep one run
// near half a second.
constexpr std::uint32_t kSumRounds = 10'000'000;
constexpr std::uint32_t kSumInstructionsPerRound = 17;
constexpr const char* kSum = R"(
class Main
main:
  init 8
  push.d 1
  pop.d bp -8
again:
  push.d bp -8
  push.d {}
  le.d
  jne done
  push.d bp -4
  push.d bp -8
  push.d 3
  mul.d
  add.d
  push.d 65536
  mod.d
  pop.d bp -4
  push.d bp -8
  push.d 1
  add.d
  pop.d bp -8
  jmp again
done:
  push.d bp -4
  pop.d result
  end
)";

std::int32_t sum_in_cpp(std::uint32_t rounds) {
  std::int32_t s = 0;
  for (std::uint32_t i = 1; i <= rounds; ++i) {
    s = (s + static_cast<std::int32_t>(i) * 3) % 65536;
  }
  return s;
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The argument: 1 with the fused runs, 0 one instruction a step, for the
// two to compare in one run. Timed as Lua times its loop below: by the CPU
// clock of the thread running it, around the rounds alone, so that the two
// compare on one clock (a wall clock would count the waits for a core on
// our side only).
void BM_UsecodeSumLoop(benchmark::State& state) {
  const auto uc = support::assemble(fmt::format(kSum, kSumRounds));
  const UsecodeFile file = uc.file();
  support::EmptyHost host;
  const std::int32_t want = sum_in_cpp(kSumRounds);
  for (auto _ : state) {
    UsecodeVm vm = vm::make(file, std::nullopt);
    vm.fuse = state.range(0) != 0;
    procs::start(vm, 0, uc.label("Main", "main"), {}, {});
    const double start = thread_cpu_seconds();
    // Each run the first of its tick, so the tick's bound of work never
    // holds the loop back.
    while (!vm.processes.empty() && !vm.processes[0].finished) {
      vm.tick_work = 0;
      vm::run_process(vm, 0, host, file);
    }
    state.SetIterationTime(thread_cpu_seconds() - start);
    const std::int32_t got = vm.processes.empty() ? -1 : vm.processes[0].result;
    if (got != want) {
      state.SkipWithError(fmt::format("s is {}, not {}", got, want).c_str());
      return;
    }
  }
  const auto rounds = static_cast<double>(state.iterations()) * kSumRounds;
  state.counters["rounds"] = kSumRounds;
  state.counters["rounds/s"] = benchmark::Counter(rounds, benchmark::Counter::kIsRate);
  state.counters["instr/s"] =
      benchmark::Counter(rounds * kSumInstructionsPerRound, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UsecodeSumLoop)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same loop in Lua 5.4, the interpreter the rate is compared with; its
// own CPU clock (one thread, the process's) times the loop alone, without
// the interpreter's start. Skipped where lua5.4 is not installed.
void BM_LuaSumLoop(benchmark::State& state) {
  const std::string command =
      fmt::format("lua5.4 '{}/sum_loop.lua' {} 2>/dev/null", TQ_BENCH_SOURCE_DIR, kSumRounds);
  const std::int32_t want = sum_in_cpp(kSumRounds);
  for (auto _ : state) {
    FILE* lua = popen(command.c_str(), "r");
    long long s = -1;
    double seconds = 0;
    const bool read = lua != nullptr && std::fscanf(lua, "%lld %lf", &s, &seconds) == 2;
    if (lua != nullptr) pclose(lua);
    if (!read || s != want) {
      state.SkipWithError(read ? "lua5.4's sum differs" : "no lua5.4");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["rounds/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSumRounds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaSumLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,023 usecode processes waiting on one native process: a tick that runs
// nothing.
void BM_UsecodeTickWaiting(benchmark::State& state) {
  const auto uc = support::assemble("class Main\nmain:\n suspend\n");
  const UsecodeFile file = uc.file();
  UsecodeVm vm = vm::make(file, std::nullopt);
  support::EmptyHost host;
  const std::uint16_t answer = procs::insert(vm, std::nullopt, NativeBody{}, 0, 0x100);
  while (vm.processes.size() < procs::kMaxProcesses) {
    const std::uint16_t pid = procs::start(vm, 0, uc.label("Main", "main"), {}, {});
    procs::wait_on(vm, pid, answer, false);
  }
  for (auto _ : state) vm::tick(vm, host, file);
}
BENCHMARK(BM_UsecodeTickWaiting);

// 1,024 usecode processes that each run one suspend a tick; the argument
// as for the summing loop (the fused runs' cost here is finding a class's
// decoded code for each turn).
void BM_UsecodeTickSuspending(benchmark::State& state) {
  const auto uc = support::assemble("class Main\nmain:\n suspend\n jmp main\n");
  const UsecodeFile file = uc.file();
  UsecodeVm vm = vm::make(file, std::nullopt);
  vm.fuse = state.range(0) != 0;
  support::EmptyHost host;
  while (vm.processes.size() < procs::kMaxProcesses) {
    procs::start(vm, 0, uc.label("Main", "main"), {}, {});
  }
  for (auto _ : state) vm::tick(vm, host, file);
}
BENCHMARK(BM_UsecodeTickSuspending)->Arg(1)->Arg(0);

// A reader at the end of a full table reads two bytes from the stack of
// each of the 1,023 processes before it, then suspends: a pass is 1,023
// pointer reads, each naming another pid.
void BM_UsecodePointerReadsAcrossTable(benchmark::State& state) {
  constexpr std::uint16_t kOthers = procs::kMaxProcesses - 1;
  std::string source = "class Main\nidle:\n suspend\n jmp idle\nstart:\n init 2\nmain:\n";
  for (std::uint32_t pid = 1; pid <= kOthers; ++pid) {
    source += fmt::format(" push.d {}\n push indirect 2\n pop.w bp -2\n", (pid << 16) | 4094);
  }
  source += " suspend\n jmp main\n";
  const auto uc = support::assemble(source);
  const UsecodeFile file = uc.file();
  UsecodeVm vm = vm::make(file, std::nullopt);
  support::EmptyHost host;
  for (std::uint16_t i = 0; i < kOthers; ++i) procs::start(vm, 0, uc.label("Main", "idle"), {}, {});
  procs::start(vm, 0, uc.label("Main", "start"), {}, {});
  if (vm.processes.size() != procs::kMaxProcesses || vm.processes.back().pid != kOthers + 1) {
    state.SkipWithError("the table did not fill as planned");
    return;
  }
  for (auto _ : state) {
    vm.tick_work = 0;  // each run the first of its tick
    vm::run_process(vm, kOthers, host, file);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kOthers);
}
BENCHMARK(BM_UsecodePointerReadsAcrossTable);

}  // namespace
