// Loading the largest map of the full-size synthetic game into a World, and
// the per-tick work on it: a square search around the Avatar, a walk over the
// whole map, one scenery tick and one fast-area update.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/search.hpp"

namespace {

constexpr std::uint16_t kLargest = support::full_game::kLargestMap;

World& loaded() { return bench::largest_map(); }

World load(const WorldData& view) {
  return std::move(world::load_map(bench::full_game(), view, kLargest)).value();
}

// Warm: the view has read every shape the map uses, the allocator has the
// memory of the last pass.
void BM_WorldLoadLargestMap(benchmark::State& state) {
  const WorldData& view = bench::largest_map_data();
  std::size_t items = loaded().items().size();
  for (auto _ : state) {
    World w = load(view);
    items = w.items().size();
    benchmark::DoNotOptimize(w.items().data());
  }
  state.counters["items"] = static_cast<double>(items);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
}
BENCHMARK(BM_WorldLoadLargestMap)->Unit(benchmark::kMillisecond);

// As the first load of a program: a new view that reads the frame headers of
// every shape the map uses, into memory handed back to the system first.
void BM_WorldLoadLargestMapFirst(benchmark::State& state) {
  const GameData& data = bench::full_game();
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    auto view = std::make_unique<WorldData>(data);
    World w = load(*view);
    benchmark::DoNotOptimize(w.items().data());
    state.PauseTiming();
    w = world::empty_world(0);
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WorldLoadLargestMapFirst)->Unit(benchmark::kMillisecond);

void BM_WorldSquareSearchAroundAvatar(benchmark::State& state) {
  const World& w = loaded();
  const Item& avatar = *world::find(w, kAvatar);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto items = search::items_in_square(w, avatar.stored.x, avatar.stored.y, 512);
    found = items.size();
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_WorldSquareSearchAroundAvatar)->Unit(benchmark::kMicrosecond);

void BM_WorldWholeMapWalk(benchmark::State& state) {
  const World& w = loaded();
  const search::WorldRect all{0, 65535, 0, 65535};
  std::size_t met = 0;
  for (auto _ : state) {
    met = 0;
    search::CellQuery(w, all, [&all](std::uint32_t, const Item& it) {
      return world::footprint_in_square(it, all);
    }).each([&met](std::uint32_t) {
      ++met;
      return true;
    });
    benchmark::DoNotOptimize(met);
  }
  state.counters["met"] = static_cast<double>(met);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * met));
}
BENCHMARK(BM_WorldWholeMapWalk)->Unit(benchmark::kMicrosecond);

void BM_WorldSceneryTick(benchmark::State& state) {
  World& w = loaded();
  std::uint32_t tick = 0;
  for (auto _ : state) {
    const auto scripted = scenery::tick(w, bench::largest_map_data(), tick++);
    benchmark::DoNotOptimize(scripted.data());
    // The renderer drains the changed list every frame.
    world::drain_changed(w);
  }
  state.counters["animated"] = static_cast<double>(w.animated().size());
}
BENCHMARK(BM_WorldSceneryTick)->Unit(benchmark::kMicrosecond);

void BM_WorldFastAreaUpdate(benchmark::State& state) {
  World& w = loaded();
  const ViewSize view{1280, 800};
  std::size_t inside = 0;
  for (auto _ : state) {
    const FastAreaChange change = world::update_fast_area(w, view);
    benchmark::DoNotOptimize(change.entered.data());
  }
  for (const Item& it : w.items()) inside += it.fast_area;
  state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(BM_WorldFastAreaUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
