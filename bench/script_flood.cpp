/*
 * Builds a game whose processes all start at the same script entry, then times a single tick of
 * it. Each iteration gets a new game, built and torn down with the clock paused.
 */
#include "bench/script_flood.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <utility>

#include "tests/support/game_builder.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace bench {

// `setup` runs once per process; only `call` repeats, so anything it leaves on the stack piles up
// with each pass.
std::string looping_class(std::string_view setup, std::string_view call) {
  return fmt::format(R"(
class Main
main:
{}
again:
{}
  jmp again
)",
                     setup, call);
}

std::string reference_class() {
  return looping_class("", fmt::format("  calli 0 {:#x}", kTrueIntrinsic));
}

Game flood_game(const GameMaker& make, std::string_view classes, std::uint16_t item,
                std::size_t processes) {
  const support::UcAssembly uc = support::assemble(classes);
  // This offset fits the game's scripts because the same text is loaded into it below.
  const std::uint32_t main = uc.label("Main", "main");
  // Low byte first: item 300 (0x012C) becomes 0x2C, 0x01. Item 0 passes an empty view instead.
  const std::array<std::uint8_t, 2> this_bytes{static_cast<std::uint8_t>(item & 0xFF),
                                               static_cast<std::uint8_t>(item >> 8)};
  const ByteView self = item == 0 ? ByteView{} : ByteView{this_bytes};
  Game g = make();
  support::load_scripts(g, classes);
  UsecodeVm& vm = g.scripts->machine;
  vm.print_line = [](std::string_view) {};
  for (std::size_t i = 0; i < processes; ++i) procs::start(vm, 0, main, self, {});
  return g;
}

void time_flood_tick(benchmark::State& state, const GameMaker& make, std::string_view classes,
                     std::uint16_t item, std::size_t processes) {
  std::uint32_t errors = 0;
  std::size_t left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Game> g(flood_game(make, classes, item, processes));
    state.ResumeTiming();
    game::tick(*g);
    state.PauseTiming();
    // Read before the reset destroys the game; the counters therefore report the last iteration
    // only.
    errors = g->scripts->machine.error_count;
    left = g->scripts->machine.requests.size();
    g.reset();
    state.ResumeTiming();
  }
  state.counters["errors"] = static_cast<double>(errors);
  state.counters["requests_left"] = static_cast<double>(left);
}

}  // namespace bench
