// One game tick: a new game of the fixture game on its start map, and a new
// game of the full-size synthetic game on its largest map, each with its
// scripts running.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/largest_map.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/full_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"

namespace {

void tick_loop(benchmark::State& state, Game& g) {
  for (auto _ : state) {
    game::tick(g);
    benchmark::DoNotOptimize(g.clock.ticks);
  }
  state.counters["scripts"] = g.scripts.has_value() ? 1 : 0;
}

void BM_GameTickFixtureStartMap(benchmark::State& state) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
  if (!g) {
    state.SkipWithError(g.error().to_string().c_str());
    return;
  }
  tick_loop(state, *g);
}
BENCHMARK(BM_GameTickFixtureStartMap);

// A new game of the full-size synthetic game on its largest map; one without
// data when it cannot start, the benchmark skipped.
Game largest_map_game(benchmark::State& state) {
  auto g =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  if (!g) state.SkipWithError(g.error().to_string().c_str());
  return g ? std::move(g).value() : Game{};
}

void BM_GameTickLargestMap(benchmark::State& state) {
  Game g = largest_map_game(state);
  if (g.data == nullptr) return;
  tick_loop(state, g);
}
BENCHMARK(BM_GameTickLargestMap);

// Saving a game of the full-size synthetic game on its largest map: the
// entries gathered in memory, and the whole save with its file written,
// read back and its side file written (each file synced to the disk).
void BM_CollectSaveStateLargestMap(benchmark::State& state) {
  Game g = largest_map_game(state);
  if (g.data == nullptr) return;
  for (auto _ : state) {
    persist::StoredState s = game::collect_save_state(g);
    benchmark::DoNotOptimize(s.entries);
    state.counters["unplaced"] = static_cast<double>(s.unplaced);
  }
}
BENCHMARK(BM_CollectSaveStateLargestMap)->Unit(benchmark::kMillisecond);

void BM_SaveToSlotLargestMap(benchmark::State& state) {
  Game g = largest_map_game(state);
  if (g.data == nullptr) return;
  support::TempDir dir;
  for (auto _ : state) {
    auto saved = game::save_to_slot(g, dir.path(), 1, "benchmark");
    if (!saved) {
      state.SkipWithError(saved.error().to_string().c_str());
      return;
    }
  }
}
BENCHMARK(BM_SaveToSlotLargestMap)->Unit(benchmark::kMillisecond);

}  // namespace
