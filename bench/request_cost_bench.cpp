// What scripts cost that fill the request list with requests whose work
// grows with the map's items: moves of the Avatar within the map (each a
// pass over the fast area), the watcher's moves, chaos spells, explosions,
// teleports to an egg that is not there, hatched monsters. A tick carries
// out at most 64 of them and the rest wait, so each row times the ticks
// until the list is empty (`ticks`), the first of them, the dearest, also
// on its own (`first_tick_ms`). Every game here holds 60,000 items near the
// Avatar, from a fixed seed; each row stands beside the reference on the
// same game in the same run: one tick of the same processes looping on
// `true`.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "bench/script_flood.hpp"
#include "tests/support/game_builder.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/requests.hpp"

namespace {

constexpr std::uint16_t kMap = 3;
constexpr std::uint32_t kCrowd = 60000;
constexpr std::int32_t kAt = 8000;  // the Avatar's x and y
constexpr ItemNumber kFirst = 300;
constexpr ItemNumber kWatcher = 7;

constexpr std::uint32_t kPlain = 1;
constexpr std::uint32_t kActor = 2;
constexpr std::uint32_t kTeleporter = 3;
constexpr std::uint32_t kSolidMonster = 4;
constexpr std::uint32_t kWakeShape = 567;
constexpr std::uint32_t kChaosShape = 592;

// The items spread over the blocks around the Avatar, all in its fast area,
// or heaped on one spot beside it.
enum class Lay { spread, heap };

Game crowd_game(std::uint32_t shape, Lay lay, std::uint16_t quality = 0) {
  Game g =
      support::GameBuilder(kMap)
          .shape(kActor, {.x_size = 1, .y_size = 1, .z_size = 4})
          .shape(kTeleporter, {.family = 8, .x_size = 1, .y_size = 1})
          .shape(kSolidMonster, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 4})
          .shape(kWakeShape, {.x_size = 1, .y_size = 1})
          .shape(kChaosShape, {.x_size = 1, .y_size = 1})
          .scripts()
          .build();
  support::lay(g, g.world, kAvatar, support::stored_at(kActor, kAt, kAt));
  StoredItem watcher = support::stored_at(kActor, kAt + 64, kAt);
  watcher.npc = kWatcher;
  support::lay(g, g.world, kWatcher, watcher);
  std::mt19937 rng(104);
  std::uniform_int_distribution<std::int32_t> spread(-1500, 1500);
  for (std::uint32_t i = 0; i < kCrowd; ++i) {
    const bool heaped = lay == Lay::heap;
    StoredItem s = support::stored_at(shape, heaped ? kAt + 100 : kAt + spread(rng),
                                      heaped ? kAt : kAt + spread(rng));
    s.quality = quality;
    support::lay(g, g.world, static_cast<ItemNumber>(kFirst + i), s);
  }
  return g;
}

Game spread_plain() { return crowd_game(kPlain, Lay::spread); }
Game spread_wakers() { return crowd_game(kWakeShape, Lay::spread); }
Game heaped_chaos() { return crowd_game(kChaosShape, Lay::heap); }
Game heaped_plain() { return crowd_game(kPlain, Lay::heap); }
Game teleporters() { return crowd_game(kTeleporter, Lay::spread); }
// Monster eggs in the heap, each hatching a solid monster there.
Game heaped_eggs() { return crowd_game(kPlain, Lay::heap, kSolidMonster); }

// The process's first local holds the item its calls name.
std::string holding(ItemNumber n) { return fmt::format("  init 2\n  push.w {}\n  pop.w bp -2", n); }

std::string teleport(std::int32_t x, std::int32_t y) {
  return fmt::format(
      "  push.w {}\n  push.w 0\n  push.w {}\n  push.w {}\n  push addr bp -2\n  calli 12 0x9E\n"
      "  add sp 12",
      kMap, y, x);
}

// A list the scripts filled empties in kMaxQueued / 64 ticks; past this
// many the row reports what is left.
constexpr std::size_t kMostTicks = 2 * requests::kMaxQueued;

// The game `make` builds with `processes` copies of Main's `main` started
// for item kFirst, as bench::time_flood_tick starts them, ticked until no
// request waits.
void time_to_the_end(benchmark::State& state, Game (*make)(), std::string_view classes,
                     std::size_t processes) {
  std::chrono::duration<double, std::milli> first{};
  std::size_t ticks = 0;
  std::size_t left = 0;
  std::uint32_t errors = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Game> g(bench::flood_game(make, classes, kFirst, processes));
    UsecodeVm& vm = g->scripts->machine;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    game::tick(*g);
    first += std::chrono::steady_clock::now() - start;
    for (ticks = 1; !vm.requests.empty() && ticks < kMostTicks; ++ticks) game::tick(*g);
    state.PauseTiming();
    left = vm.requests.size();
    errors = vm.error_count;
    g.reset();
    state.ResumeTiming();
  }
  state.counters["first_tick_ms"] = first.count() / static_cast<double>(state.iterations());
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["requests_left"] = static_cast<double>(left);
  state.counters["errors"] = static_cast<double>(errors);
}

void row(benchmark::State& state, Game (*make)(), std::string_view setup, std::string_view call,
         std::size_t processes = bench::kFloodProcesses) {
  time_to_the_end(state, make, bench::looping_class(setup, call), processes);
}

void reference(benchmark::State& state, Game (*make)()) {
  bench::time_flood_tick(state, make, bench::reference_class(), kFirst);
}

void BM_RequestSpreadReference(benchmark::State& state) { reference(state, spread_plain); }

// The case: 64 processes teleport the Avatar to where it stands.
void BM_RequestTeleportInPlace(benchmark::State& state) {
  row(state, spread_plain, holding(kAvatar), teleport(kAt, kAt), 64);
}

// Back and forth between two points: each pass moves the Avatar there and
// back, and none repeats the one before.
void BM_RequestTeleportBackAndForth(benchmark::State& state) {
  row(state, spread_plain, holding(kAvatar), teleport(kAt, kAt) + "\n" + teleport(kAt + 600, kAt));
}

void BM_RequestWakersReference(benchmark::State& state) { reference(state, spread_wakers); }

// The watcher moved where it stands wakes every item of the wake shape.
void BM_RequestWatcherMoves(benchmark::State& state) {
  row(state, spread_wakers, holding(kWatcher), teleport(kAt + 64, kAt));
}

void BM_RequestChaosReference(benchmark::State& state) { reference(state, heaped_chaos); }

void BM_RequestIgniteChaos(benchmark::State& state) {
  row(state, heaped_chaos, "",
      fmt::format("  push.w {}\n  push.w {}\n  calli 4 0x0BD\n  add sp 4", kAt, kAt + 100));
}

void BM_RequestHeapReference(benchmark::State& state) { reference(state, heaped_plain); }

// An explosion that leaves its item (flag 0) strikes the whole heap.
void BM_RequestExplodeInHeap(benchmark::State& state) {
  row(state, heaped_plain, holding(kFirst),
      "  push.w 0\n  push addr bp -2\n  calli 6 0x054\n  add sp 6");
}

void BM_RequestEggsReference(benchmark::State& state) { reference(state, heaped_eggs); }

// A solid monster hatched in the heap is tried against every item there.
void BM_RequestHatchInHeap(benchmark::State& state) {
  row(state, heaped_eggs, holding(kFirst), "  push addr bp -2\n  calli 4 0x079\n  add sp 4");
}

void BM_RequestTeleportersReference(benchmark::State& state) { reference(state, teleporters); }

// Destination 9 is nowhere: every request walks all the eggs.
void BM_RequestTeleportToNoEgg(benchmark::State& state) {
  row(state, teleporters, "",
      fmt::format("  push.w 0\n  push.w 9\n  push.w {}\n  calli 6 0x0CC\n  add sp 6", kMap));
}

// Walks asked for a new walker each call: the followers pile up for the
// tick, and each request looks through them for the walker's earlier walk.
void BM_RequestPathfindNewWalkers(benchmark::State& state) {
  row(state, spread_plain, holding(kFirst),
      "  push.w 0\n  push.w 100\n  push.w 100\n  push addr bp -2\n  calli 10 0x0A1\n  add sp 10\n"
      "  push.w bp -2\n  push.w 1\n  add\n  pop.w bp -2");
}

#define REQUEST_ROW(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(3)

REQUEST_ROW(BM_RequestSpreadReference);
REQUEST_ROW(BM_RequestTeleportInPlace);
REQUEST_ROW(BM_RequestSpreadReference);
REQUEST_ROW(BM_RequestTeleportBackAndForth);
REQUEST_ROW(BM_RequestWakersReference);
REQUEST_ROW(BM_RequestWatcherMoves);
REQUEST_ROW(BM_RequestChaosReference);
REQUEST_ROW(BM_RequestIgniteChaos);
REQUEST_ROW(BM_RequestHeapReference);
REQUEST_ROW(BM_RequestExplodeInHeap);
REQUEST_ROW(BM_RequestEggsReference);
REQUEST_ROW(BM_RequestHatchInHeap);
REQUEST_ROW(BM_RequestTeleportersReference);
REQUEST_ROW(BM_RequestTeleportToNoEgg);
REQUEST_ROW(BM_RequestSpreadReference);
REQUEST_ROW(BM_RequestPathfindNewWalkers);

}  // namespace
