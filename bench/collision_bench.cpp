// The collision, ground and roof queries that run many times per tick, on
// the largest map of the full-size synthetic game, at random points from a
// fixed seed.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/largest_map.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/roofs.hpp"

namespace {

constexpr std::size_t kPoints = 4096;
constexpr std::int32_t kPathLength = 512;

std::vector<WorldPoint> random_points(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<WorldPoint> out(kPoints);
  for (WorldPoint& p : out) p = bench::random_point(rng);
  return out;
}

// The largest map with probes of the actors' shape lying at random points,
// for the queries that ask about an item.
struct Probes {
  World world;
  std::vector<ItemNumber> items;

  Probes() : world(bench::largest_map()) {
    for (const WorldPoint& p : random_points(1616)) {
      StoredItem s;
      s.shape = bench::actor_shape();
      s.x = p.x;
      s.y = p.y;
      s.z = p.z;
      items.push_back(*world::add_item(world, bench::largest_map_data(), s, true));
    }
  }
};

const Probes& probes() {
  static const Probes p;
  return p;
}

void BM_CollisionBlockedAt(benchmark::State& state) {
  const World& w = bench::largest_map();
  const WorldData& data = bench::largest_map_data();
  const auto points = random_points(2109);
  const std::uint32_t shape = bench::actor_shape();
  std::size_t i = 0, blocked = 0, calls = 0;
  for (auto _ : state) {
    const auto at = collision::blocked_at(w, data, shape, points[i++ % kPoints], {});
    blocked += at.blocked;
    ++calls;
    benchmark::DoNotOptimize(at);
  }
  state.counters["blocked"] = static_cast<double>(blocked) / static_cast<double>(calls);
}
BENCHMARK(BM_CollisionBlockedAt);

void BM_CollisionGroundHeight(benchmark::State& state) {
  const Probes& p = probes();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(collision::ground_height(p.world, p.items[i++ % kPoints]));
  }
}
BENCHMARK(BM_CollisionGroundHeight);

void BM_CollisionRoofAbove(benchmark::State& state) {
  const Probes& p = probes();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(collision::roof_above(p.world, p.items[i++ % kPoints]));
  }
}
BENCHMARK(BM_CollisionRoofAbove);

// Paths of 512 units in the eight directions from random points; with
// `clear_only`, only those found clear, which are walked to their end.
std::vector<std::pair<WorldPoint, WorldPoint>> paths(const World& w, bool clear_only) {
  static constexpr std::int32_t kDx[] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::int32_t kDy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  std::mt19937 rng(512);
  std::vector<std::pair<WorldPoint, WorldPoint>> out;
  for (int tries = 0; out.size() < kPoints && tries < 1000000; ++tries) {
    const WorldPoint from = bench::random_point(rng);
    const unsigned d = rng() % 8;
    const WorldPoint to{from.x + kDx[d] * kPathLength, from.y + kDy[d] * kPathLength, from.z};
    if (!clear_only ||
        collision::path_clear(w, bench::largest_map_data(), kAvatar, from, to).has_value())
      out.push_back({from, to});
  }
  return out;
}

void BM_CollisionPathClear512(benchmark::State& state) {
  const World& w = bench::largest_map();
  const WorldData& data = bench::largest_map_data();
  const auto list = paths(w, state.range(0) != 0);
  std::size_t i = 0, clear = 0, calls = 0;
  for (auto _ : state) {
    const auto& [from, to] = list[i++ % list.size()];
    const auto end = collision::path_clear(w, data, kAvatar, from, to);
    clear += end.has_value();
    ++calls;
    benchmark::DoNotOptimize(end);
  }
  state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(calls);
}
BENCHMARK(BM_CollisionPathClear512)->Arg(0)->Arg(1);

// For comparison: the clear paths tested step by step, one cell walk a step.
void BM_CollisionPathStepByStep512(benchmark::State& state) {
  const World& w = bench::largest_map();
  const WorldData& data = bench::largest_map_data();
  const auto list = paths(w, true);
  const std::uint32_t own = *world::index_of(w, kAvatar);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [from, to] = list[i++ % list.size()];
    const std::int64_t n = collision::path_steps(from, to);
    bool blocked = false;
    for (std::int64_t step = 1; step <= n && !blocked; ++step)
      blocked = collision::path_step_blocked(w, data, own, from, to, n, step, {});
    benchmark::DoNotOptimize(blocked);
  }
}
BENCHMARK(BM_CollisionPathStepByStep512);

}  // namespace
