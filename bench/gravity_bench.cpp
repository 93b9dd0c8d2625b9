// One gravity step with 500 items of the largest map in flight: items of the
// map picked with a fixed seed, each pushed with a small random velocity.
// Every iteration starts from the same places and velocities.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/gravity/gravity.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

// Picks loose items from the started game, pushes each one once, and keeps the resulting moving
// list as a template. Each pass restores the items' places and steps a fresh copy of that list, so
// only the gravity step is timed.
constexpr std::size_t kMoving = 500;

struct Start {
  ItemNumber item;
  WorldPoint at;
};

std::vector<Start> pick_items(const Game& g, std::mt19937& rng) {
  std::vector<Start> out;
  const auto& numbers = g.world.numbers();
  for (std::uint32_t i = 0; i < g.world.items().size(); ++i) {
    const Item& it = g.world.item(i);
    // Only items lying in the world itself qualify: held items have no place of their own to fall
    // from, and NPCs are left out.
    if (it.removed || it.off_map || it.holder.kind != holder::kWorld || it.stored.npc != 0) {
      continue;
    }
    out.push_back({numbers[i], {it.stored.x, it.stored.y, it.stored.z}});
  }
  std::shuffle(out.begin(), out.end(), rng);
  // A map with fewer than 500 candidates yields them all, so the "moving" counter reports the real
  // number.
  out.resize(std::min(out.size(), kMoving));
  return out;
}

void BM_GravityStep500LargestMap(benchmark::State& state) {
  auto started =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  if (!started) {
    state.SkipWithError(started.error().to_string().c_str());
    return;
  }
  Game g = std::move(started).value();
  std::mt19937 rng(2024);
  const std::vector<Start> starts = pick_items(g, rng);
  std::uniform_int_distribution<std::int32_t> side(-8, 8), up(-4, 8);
  for (const Start& s : starts) {
    // Braced initialisers are evaluated left to right, so the three draws keep a fixed order and
    // the seed gives repeatable velocities.
    game::push_item(g, s.item, {side(rng), side(rng), up(rng)}, 2, std::nullopt);
  }
  const std::vector<MovingItem> first = g.moving_items.list;
  std::vector<Landing> landings;
  std::vector<Contact> contacts;
  std::size_t landed = 0, met = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Start& s : starts) {
      // The step works on the game itself, so places must be reset as well as the list.
      world::place_in_world(g.world, *g.world_data, s.item, s.at.x, s.at.y, s.at.z);
    }
    std::vector<MovingItem> list = first;
    // Clearing keeps the capacity, so later passes seldom pay for allocation.
    landings.clear();
    contacts.clear();
    state.ResumeTiming();
    gravity::step_all(list, g, {landings, contacts});
    benchmark::DoNotOptimize(list.data());
    // Overwritten each pass, so the counters show the last one, not a sum.
    landed = landings.size();
    met = contacts.size();
  }
  state.counters["moving"] = static_cast<double>(first.size());
  state.counters["landed"] = static_cast<double>(landed);
  state.counters["met"] = static_cast<double>(met);
}
BENCHMARK(BM_GravityStep500LargestMap)->Unit(benchmark::kMicrosecond);

}  // namespace
