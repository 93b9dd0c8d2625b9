// The World's item records: lookup by number, insertion, removal and the
// weight of nested containers, on a synthetic map of 60,000 items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/measures.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

constexpr int kItems = 60000;
constexpr std::uint32_t kShapes = 64;
constexpr std::uint32_t kBag = kShapes;

// 60,000 items over a 16,384-unit square from a fixed seed, plus a bag holding
// 1,010 items in three levels and a chain of 1,000 bags each inside the next.
struct BenchWorld {
  support::WorldBuilder builder;
  std::vector<ItemNumber> numbers;
  ItemNumber tree_root = 0;
  ItemNumber chain_root = 0;

  BenchWorld() {
    std::mt19937 rng(60000);
    for (std::uint32_t s = 0; s < kShapes; ++s) {
      builder.shape(s, {.flags = static_cast<std::uint16_t>(rng() & 0x3F1F),
                        .family = 0,
                        .x_size = static_cast<std::uint8_t>(1 + rng() % 8),
                        .y_size = static_cast<std::uint8_t>(1 + rng() % 8),
                        .z_size = static_cast<std::uint8_t>(rng() % 8),
                        .weight = static_cast<std::uint8_t>(rng() % 40),
                        .volume = static_cast<std::uint8_t>(rng() % 20)});
    }
    builder.shape(kBag,
                  {.family = 6, .x_size = 2, .y_size = 2, .z_size = 2, .weight = 3, .volume = 40});
    numbers = fill(builder.world());
    tree_root = builder.add(kBag, 8000, 8000);
    for (int i = 0; i < 10; ++i) {
      const ItemNumber bag = builder.put(tree_root, kBag);
      for (int j = 0; j < 10; ++j) {
        const ItemNumber pouch = builder.put(bag, kBag);
        for (int k = 0; k < 9; ++k) builder.put(pouch, static_cast<std::uint32_t>(j), 1);
      }
    }
    chain_root = builder.add(kBag, 9000, 9000);
    ItemNumber last = chain_root;
    for (int i = 0; i < 1000; ++i) last = builder.put(last, kBag);
  }

  // The 60,000 items, added one by one as a map load grows its World, and
  // the changed list drained as the renderer drains it.
  std::vector<ItemNumber> fill(World& w) {
    std::mt19937 rng(60001);
    std::uniform_int_distribution<std::int32_t> pos(0, 16383);
    std::vector<ItemNumber> added;
    StoredItem s;
    for (int i = 0; i < kItems; ++i) {
      s.shape = rng() % kShapes;
      s.x = pos(rng);
      s.y = pos(rng);
      s.z = static_cast<std::int32_t>(rng() % 64);
      added.push_back(*world::add_item(w, builder.data(), s, true));
    }
    world::drain_changed(w);
    return added;
  }

  // A fresh World of the 60,000 items, built outside the timing. Its lists
  // get room for the timed insertions, touched once: a World that has been
  // growing for a while has its memory in place, and first touches of new
  // pages (costly on this virtual machine) would measure the system instead.
  std::unique_ptr<World> fresh() {
    auto w = std::make_unique<World>(world::empty_world(0));
    fill(*w);
    world::reserve_records(*w, 8192);
    return w;
  }
};

BenchWorld& bench_world() {
  static BenchWorld w;
  return w;
}

void BM_WorldIndexOf(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  const World& w = bw.builder.world();
  std::mt19937 rng(1);
  std::vector<ItemNumber> probes(4096);
  for (auto& p : probes) p = bw.numbers[rng() % bw.numbers.size()];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world::index_of(w, probes[i++ & 4095]));
  }
}
BENCHMARK(BM_WorldIndexOf);

// Every number in a shuffled order: most lookups miss the caches.
void BM_WorldIndexOfScattered(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  const World& w = bw.builder.world();
  std::vector<ItemNumber> probes = bw.numbers;
  std::shuffle(probes.begin(), probes.end(), std::mt19937(4));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world::index_of(w, probes[i]));
    if (++i == probes.size()) i = 0;
  }
}
BENCHMARK(BM_WorldIndexOfScattered);

// Removed numbers are never given again, so the numbers left over from the
// 60,000 last a few thousand insertions; the World is built afresh (outside
// the timing) before they run out.
void BM_WorldAddItem(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  const WorldData& data = bw.builder.data();
  auto w = bw.fresh();
  std::mt19937 rng(2);
  StoredItem s;
  int added = 0;
  for (auto _ : state) {
    if (added == 4000) {
      state.PauseTiming();
      w = bw.fresh();
      added = 0;
      state.ResumeTiming();
    }
    s.shape = rng() % kShapes;
    s.x = static_cast<std::int32_t>(rng() & 16383);
    s.y = static_cast<std::int32_t>(rng() & 16383);
    benchmark::DoNotOptimize(world::add_item(*w, data, s, true));
    ++added;
  }
}
BENCHMARK(BM_WorldAddItem)->Iterations(400000);

void BM_WorldRemoveItem(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  auto w = bw.fresh();
  std::mt19937 rng(3);
  std::vector<ItemNumber> order(bw.numbers.begin(), bw.numbers.end());
  std::shuffle(order.begin(), order.end(), rng);
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == order.size()) {
      state.PauseTiming();
      w = bw.fresh();
      next = 0;
      state.ResumeTiming();
    }
    world::remove_item(*w, order[next++]);
  }
}
BENCHMARK(BM_WorldRemoveItem);

// Removal in record order, as a map change removes its temporary items: the
// records come through the caches in turn.
void BM_WorldRemoveItemInOrder(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  auto w = bw.fresh();
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == bw.numbers.size()) {
      state.PauseTiming();
      w = bw.fresh();
      next = 0;
      state.ResumeTiming();
    }
    world::remove_item(*w, bw.numbers[next++]);
  }
}
BENCHMARK(BM_WorldRemoveItemInOrder);

void BM_WorldWeightOfNestedTree(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  for (auto _ : state) {
    benchmark::DoNotOptimize(contents::weight(bw.builder.data(), bw.builder.world(), bw.tree_root));
  }
  state.counters["items"] = 1010;
}
BENCHMARK(BM_WorldWeightOfNestedTree)->Unit(benchmark::kMicrosecond);

void BM_WorldWeightOfDeepChain(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        contents::weight(bw.builder.data(), bw.builder.world(), bw.chain_root));
  }
  state.counters["items"] = 1000;
}
BENCHMARK(BM_WorldWeightOfDeepChain)->Unit(benchmark::kMicrosecond);

void BM_WorldVolumeOfNestedTree(benchmark::State& state) {
  BenchWorld& bw = bench_world();
  for (auto _ : state) {
    benchmark::DoNotOptimize(contents::volume(bw.builder.data(), bw.builder.world(), bw.tree_root));
  }
}
BENCHMARK(BM_WorldVolumeOfNestedTree)->Unit(benchmark::kMicrosecond);

}  // namespace
