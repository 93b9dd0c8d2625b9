// One tick of 1,024 processes that queue without end, two instructions a
// call: a sound for the player (argument 0) or a falling item for the game
// (argument 1). The queue fills to its bound and every process that asks
// past it ends. Beside it, the tick the scheduler allows any scripts: the
// same 1,024 processes calling an intrinsic that queues nothing, each for
// its whole budget of instructions.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/uc_assembler.hpp"
#include "tests/support/usecode_host.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

constexpr std::uint16_t kPlaySound = 0x0EC;
constexpr std::uint16_t kFall = 0x046;
constexpr std::uint16_t kIsPlaying = 0x0F2;  // queues nothing

std::string looping_call(std::uint16_t intrinsic) {
  return fmt::format(R"(
class Main
main:
  push.d 0x8002012C     ; item 300
again:
  calli 4 {:#x}
  jmp again
)",
                     intrinsic);
}

void run_ticks(benchmark::State& state, std::uint16_t intrinsic) {
  const auto uc = support::assemble(looping_call(intrinsic));
  const UsecodeFile file = uc.file();
  support::MapHost host;
  host.items[300] = StoredItem{.shape = 7};
  std::size_t queued = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<UsecodeVm> vm(vm::make(file, std::nullopt));
    vm->print_line = [](std::string_view) {};
    while (vm->processes.size() < procs::kMaxProcesses) {
      procs::start(*vm, 0, uc.label("Main", "main"), {}, {});
    }
    state.ResumeTiming();
    vm::tick(*vm, host, file);
    queued = events::take(vm->events).size() + requests::take(vm->requests).size();
    state.PauseTiming();
    vm.reset();
    state.ResumeTiming();
  }
  state.counters["queued"] = static_cast<double>(queued);
}

void BM_UsecodeTickFlooding(benchmark::State& state) {
  run_ticks(state, state.range(0) == 0 ? kPlaySound : kFall);
}
BENCHMARK(BM_UsecodeTickFlooding)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UsecodeTickFullBudgetReference(benchmark::State& state) { run_ticks(state, kIsPlaying); }
BENCHMARK(BM_UsecodeTickFullBudgetReference)->Unit(benchmark::kMillisecond);

}  // namespace
