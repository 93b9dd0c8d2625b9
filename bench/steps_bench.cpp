// The movement tests that run per actor per tick, on the largest map of the
// full-size synthetic game, from random points of a fixed seed: one walking
// step and one 256-unit drop trace.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/largest_map.hpp"
#include "tqengine/src/world/steps.hpp"
#include "tqengine/src/world/sweep.hpp"

namespace {

constexpr std::size_t kPoints = 4096;
constexpr std::int32_t kDrop = 256;

struct Start {
  WorldPoint p;
  std::uint32_t direction = 0;
};

std::vector<Start> random_starts(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Start> out(kPoints);
  for (Start& s : out) s = {bench::random_point(rng), static_cast<std::uint32_t>(rng() % 8)};
  return out;
}

// A walking frame: 8 units along the direction.
void BM_StepsTryStep(benchmark::State& state) {
  const World& w = bench::largest_map();
  const auto starts = random_starts(2110);
  const AnimFrame frame{.frame = 1, .advance = 2};
  std::size_t i = 0, stepped = 0, calls = 0;
  for (auto _ : state) {
    const Start& s = starts[i++ % kPoints];
    const auto end = collision::try_step(w, kAvatar, s.p, frame, s.direction, true);
    stepped += end.has_value();
    ++calls;
    benchmark::DoNotOptimize(end);
  }
  state.counters["stepped"] = static_cast<double>(stepped) / static_cast<double>(calls);
}
BENCHMARK(BM_StepsTryStep);

// The climbing walk: the ground found under an 8-unit step.
void BM_StepsStepTarget(benchmark::State& state) {
  const World& w = bench::largest_map();
  const auto starts = random_starts(2111);
  std::size_t i = 0, stepped = 0, calls = 0;
  for (auto _ : state) {
    const Start& s = starts[i++ % kPoints];
    const auto unit = *collision::direction_step(s.direction);
    const auto end = collision::step_target(w, kAvatar, s.p, unit.dx * 8, unit.dy * 8, true,
                                            collision::kClimb, collision::kWalkFall);
    stepped += end.has_value();
    ++calls;
    benchmark::DoNotOptimize(end);
  }
  state.counters["stepped"] = static_cast<double>(stepped) / static_cast<double>(calls);
}
BENCHMARK(BM_StepsStepTarget);

// Drops of 256 units straight down from random points; with `free_only`,
// only those that meet nothing, traced to the end.
std::vector<std::pair<WorldPoint, WorldPoint>> drops(const World& w, bool free_only) {
  const WorldData& data = bench::largest_map_data();
  const std::uint32_t avatar = *world::index_of(w, kAvatar);
  std::vector<std::pair<WorldPoint, WorldPoint>> out;
  std::uint32_t seed = 256;
  while (out.size() < kPoints && seed < 256 + 64) {
    for (const Start& s : random_starts(seed++)) {
      const WorldPoint from{s.p.x, s.p.y, s.p.z + kDrop}, to = s.p;
      if (free_only &&
          collision::drop_position(w, data, bench::actor_shape(), avatar, from, to, {}).hit)
        continue;
      out.push_back({from, to});
      if (out.size() == kPoints) break;
    }
  }
  return out;
}

void BM_StepsDropTrace256(benchmark::State& state) {
  const World& w = bench::largest_map();
  const WorldData& data = bench::largest_map_data();
  const auto list = drops(w, state.range(0) != 0);
  const std::uint32_t avatar = *world::index_of(w, kAvatar);
  std::size_t i = 0, hit = 0, calls = 0;
  for (auto _ : state) {
    const auto& [from, to] = list[i++ % list.size()];
    const auto trace =
        collision::drop_position(w, data, bench::actor_shape(), avatar, from, to, {});
    hit += trace.hit.has_value();
    ++calls;
    benchmark::DoNotOptimize(trace);
  }
  state.counters["hit"] = static_cast<double>(hit) / static_cast<double>(calls);
}
BENCHMARK(BM_StepsDropTrace256)->Arg(0)->Arg(1);

}  // namespace
