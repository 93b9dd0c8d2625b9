// One throw arc, as a thrown or shot item computes it once at its launch:
// throws from random starts toward targets up to 1,024 units away, with
// the Avatar's speeds and the scripts' gravities, from a fixed seed.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tqengine/src/world/throw_arc.hpp"

namespace {

constexpr std::size_t kThrows = 4096;

struct Throw {
  WorldPoint from;
  WorldPoint to;
  std::int32_t speed = 1;
  std::int32_t gravity = 0;
};

std::vector<Throw> random_throws(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto within = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  std::vector<Throw> out(kThrows);
  for (Throw& t : out) {
    t.from = {within(0, 16384), within(0, 16384), within(0, 128)};
    t.to = {t.from.x + within(-1024, 1024), t.from.y + within(-1024, 1024), within(0, 128)};
    t.speed = within(1, 127);
    t.gravity = within(0, 8);
  }
  return out;
}

void BM_ThrowArc(benchmark::State& state) {
  const auto throws = random_throws(4135);
  std::size_t i = 0, reachable = 0;
  for (auto _ : state) {
    const Throw& t = throws[i++ % kThrows];
    const items::ThrowArc arc = items::throw_arc(t.from, t.to, t.speed, t.gravity);
    benchmark::DoNotOptimize(arc);
    reachable += arc.reachable;
  }
  state.counters["reachable"] =
      benchmark::Counter(static_cast<double>(reachable) / static_cast<double>(i));
}
BENCHMARK(BM_ThrowArc);

}  // namespace
