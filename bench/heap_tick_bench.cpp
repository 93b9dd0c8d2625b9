// What the ticks cost while many items move within one heap, or many walkers
// plan paths out of one: items hovering or falling on one spot, each
// touching all the others, and walkers standing in a heap of the item cap.
// Each row stands beside the full-budget tick on the same heap in the same
// run: 1,023 processes looping on `true`. The heap rows time every tick
// until the work is done (the items at rest, every walker planned): the
// worst tick is the row's time, and the counters give the number of ticks,
// their sum and the peak memory of the process so far.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "bench/script_flood.hpp"
#include "tests/support/anim_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/path/find.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace {
// Named: the benchmark files are built together, and their names would meet.
namespace heap_ticks {

constexpr ItemNumber kBase = 1100;  // past the pids
constexpr std::int32_t kAt = 896;   // the middle of a cell

constexpr std::uint32_t kPlain = 1;   // 1 x 1 x 1
constexpr std::uint32_t kSlab = 3;    // 64 x 64 x 1, a floor
constexpr std::uint32_t kWalker = 4;  // 1 x 1 x 4, with a walk
constexpr std::uint16_t kFloor = shapeflag::kSolid | shapeflag::kSurfaceB;
constexpr std::uint32_t kBlock = 5;  // 128 x 128 x 64, solid

AnimTable walk_table() {
  const Bytes bytes = support::AnimWriter().action(kWalker, 0, support::climbing_walk(4)).build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

Game base_game() {
  Game g = support::GameBuilder()
               .shape(kPlain, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1})
               .shape(kWalker, {.x_size = 1, .y_size = 1, .z_size = 4})
               .shape(kSlab, {.flags = kFloor, .x_size = 64, .y_size = 64, .z_size = 1})
               .shape(kBlock, {.flags = shapeflag::kSolid, .x_size = 4, .y_size = 4, .z_size = 8})
               .scripts()
               .build();
  g.data->anim = walk_table();
  return g;
}

void lay_all(Game& g, std::uint32_t n, std::int32_t z) {
  for (std::uint32_t i = 0; i < n; ++i) {
    support::lay(g, g.world, static_cast<ItemNumber>(kBase + 1 + i),
                 support::stored_at(kPlain, kAt, kAt, z));
  }
}

void push_all(Game& g, std::uint32_t n, game::Velocity v, std::int32_t gravity) {
  for (std::uint32_t i = 0; i < n; ++i) {
    game::push_item(g, static_cast<ItemNumber>(kBase + 1 + i), v, gravity, std::nullopt);
  }
}

// A base and n items on its spot at height z.
Game on_base(std::uint32_t n, std::int32_t z) {
  Game g = base_game();
  support::lay(g, g.world, kBase, support::stored_at(kPlain, kAt, kAt, 0));
  lay_all(g, n, z);
  return g;
}

// A base and N items on its very spot, each overlapping it and each other.
template <std::uint32_t N>
Game heap() {
  return on_base(N, 0);
}

// The heap with every item in the moving list with no speed and no
// gravity, as a script's hurl with no speed leaves it: they hover for ever.
template <std::uint32_t N>
Game hovering() {
  Game g = heap<N>();
  push_all(g, N, {}, 0);
  return g;
}

// A base and N items on its top, as a grab of the base leaves them: every
// one falling with gravity 4.
template <std::uint32_t N>
Game pile() {
  return on_base(N, 8);
}

template <std::uint32_t N>
Game falling() {
  Game g = pile<N>();
  push_all(g, N, {}, 4);
  return g;
}

// The heap drifting one unit a tick along x without gravity: every item
// moves every tick and touches all the others before and after, until it
// has left the heap's spot for good after its five minutes.
template <std::uint32_t N>
Game drifting() {
  Game g = heap<N>();
  push_all(g, N, {1, 0, 0}, 0);
  return g;
}

// W walkers standing in a heap of the item cap's 60,000 on a floor, each
// sent to the middle of a solid block beside the heap, which no walk comes
// within 48 units of: each search spends all its expansions around the
// block, most of them in the heap's cell. Each walker waits for its
// process, as a script's walk does.
constexpr std::uint32_t kCapHeap = 60000;
constexpr std::int32_t kBlockMiddle = kAt + 64;

// The walkers standing, and their walks sent.
template <std::uint32_t W>
Game standing() {
  Game g = base_game();
  support::lay(g, g.world, kBase - 1, support::stored_at(kSlab, kAt + 1024, kAt + 1024, -8));
  support::lay(g, g.world, kBase - 2,
               support::stored_at(kBlock, kBlockMiddle + 64, kBlockMiddle + 64, 0));
  lay_all(g, kCapHeap, 0);
  for (std::uint32_t i = 0; i < W; ++i) {
    const auto n = static_cast<ItemNumber>(2 + i);
    StoredItem s = support::stored_at(kWalker, kAt, kAt, 0);
    s.npc = n;
    support::lay(g, g.world, n, s);
  }
  return g;
}

void send_walkers(Game& g, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto n = static_cast<ItemNumber>(2 + i);
    const std::uint16_t pid = procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, n,
                                            path::kFollowerProcessType);
    g.path_followers.push_back(path::new_follower(n, {kBlockMiddle, kBlockMiddle, 0}, 0, 0, pid));
  }
}

template <std::uint32_t W>
Game walkers() {
  Game g = standing<W>();
  send_walkers(g, W);
  return g;
}

double peak_megabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

bool at_rest(const Game& g) { return g.moving_items.list.empty(); }

// Every follower has planned once or ended.
bool planned(const Game& g) {
  return std::all_of(g.path_followers.begin(), g.path_followers.end(),
                     [](const PathFollower& f) { return f.path.has_value() || f.replans != 0; });
}

// Ticks the game until `done` or `most` ticks: the worst tick is the row's
// time.
template <Game (*Make)(), bool (*Done)(const Game&)>
void BM_TicksToTheEnd(benchmark::State& state) {
  const auto most = static_cast<std::size_t>(state.range(0));
  double total = 0;
  std::size_t ticks = 0;
  bool done = false;
  for (auto _ : state) {
    std::optional<Game> g(Make());
    double worst = 0;
    total = 0;
    for (ticks = 0; ticks < most && !(done = Done(*g)); ++ticks) {
      const auto start = std::chrono::steady_clock::now();
      game::tick(*g);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      worst = std::max(worst, took.count());
      total += took.count();
    }
    done = Done(*g);
    state.SetIterationTime(worst);
    g.reset();
  }
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["total_s"] = total;
  state.counters["done"] = done ? 1 : 0;
  state.counters["peak_MB"] = peak_megabytes();
}

// One search of the first walker's, to a point `off` units along x and y
// with no slack: 13 lies in the heap's cell and is never met exactly, so
// the search spends all its expansions there; 64 is the block's middle.
template <Game (*Make)()>
void BM_OneSearch(benchmark::State& state) {
  const Game g = Make();
  const actors::AnimData d{*g.world_data, g.data->anim};
  const auto off = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(path::find(g.world, d, 2, 0, kAt + off, kAt + off, 0, false));
  }
}

// The walkers' first tick with processes looping on `true`, as many as the
// walks' own leave room for among 1,023: the tick's scripts at about their
// whole budget, and its searches at theirs.
template <std::uint32_t W>
void BM_WalkersFlood(benchmark::State& state) {
  const support::UcAssembly uc = support::assemble(bench::reference_class());
  const std::uint32_t main = uc.label("Main", "main");
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Game> g(standing<W>());
    support::load_scripts(*g, bench::reference_class());
    for (std::size_t i = W; i < bench::kFloodProcesses; ++i)
      procs::start(g->scripts->machine, 0, main, {}, {});
    send_walkers(*g, W);
    state.ResumeTiming();
    game::tick(*g);
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak_megabytes();
}

// The full-budget tick on the game, and the same processes over the game.
template <Game (*Make)()>
void BM_HeapFlood(benchmark::State& state) {
  bench::time_flood_tick(state, Make, bench::reference_class());
  state.counters["peak_MB"] = peak_megabytes();
}

constexpr std::uint32_t kMid = 16000;
constexpr std::uint32_t kCap = 60000;

#define TICK_ROWS(make, done, most)       \
  BENCHMARK(BM_TicksToTheEnd<make, done>) \
      ->Arg(most)                         \
      ->UseManualTime()                   \
      ->Unit(benchmark::kMillisecond)     \
      ->Iterations(1)

// The tree before these bounds took each moved item's touch pass at the
// cube of the heap and held every item's touch list: past the first tick of
// a large falling heap, and at the cap, it finishes in no time (or memory)
// one would wait for. The falling heap of the cap comes to rest after some
// 5,000 ticks (minutes); the drifting heaps never do.
BENCHMARK(BM_HeapFlood<heap<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeapFlood<hovering<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);
TICK_ROWS(hovering<kMid>, at_rest, 3);
BENCHMARK(BM_HeapFlood<pile<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);
TICK_ROWS(falling<kMid>, at_rest, 1);
TICK_ROWS(falling<kMid>, at_rest, 100000);
BENCHMARK(BM_HeapFlood<pile<2000>>)->Unit(benchmark::kMillisecond)->Iterations(1);
TICK_ROWS(falling<2000>, at_rest, 100000);
BENCHMARK(BM_HeapFlood<heap<1000>>)->Unit(benchmark::kMillisecond)->Iterations(1);
TICK_ROWS(drifting<1000>, at_rest, 10);
TICK_ROWS(drifting<kMid>, at_rest, 10);
BENCHMARK(BM_HeapFlood<drifting<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_HeapFlood<heap<kCap>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeapFlood<hovering<kCap>>)->Unit(benchmark::kMillisecond)->Iterations(1);
TICK_ROWS(hovering<kCap>, at_rest, 3);
BENCHMARK(BM_HeapFlood<pile<kCap>>)->Unit(benchmark::kMillisecond)->Iterations(1);
TICK_ROWS(falling<kCap>, at_rest, 100000);
TICK_ROWS(drifting<kCap>, at_rest, 10);

BENCHMARK(BM_HeapFlood<walkers<0>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneSearch<walkers<1>>)->Arg(13)->Arg(64)->Unit(benchmark::kMillisecond);
TICK_ROWS(walkers<1>, planned, 1000);
TICK_ROWS(walkers<8>, planned, 1000);
TICK_ROWS(walkers<32>, planned, 1000);
BENCHMARK(BM_WalkersFlood<32>)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace heap_ticks
}  // namespace
