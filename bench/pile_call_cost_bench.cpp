// What one tick costs when scripts call over a pile: items resting on one
// item's top, as many as a map may hold (60,000 of its 65,280), and the calls
// that follow what rests on what (the weight on an item's top, a grab, a
// lift), with the walk alone beside them; then the same over lattices, items
// each resting on several below, and towers, each on one. One process or
// 1,023 call in a loop on the pile's base; each row stands beside the
// reference on the same game in the same run: the 1,023 processes looping on
// `true`, the full-budget tick. Then the other calls whose one call might grow faster
// than what it answers: a move within a heap, a box emptied, a search for a
// path out of a heap, and the gravity step's list of what each moving item
// touches in a heap of hovering items.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/script_flood.hpp"
#include "tests/support/anim_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/path/find.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {
// Named: the benchmark files are built together, and their names would meet.
namespace piles {

constexpr ItemNumber kBase = 1100;  // past the pids
constexpr std::int32_t kAt = 896;   // the middle of a cell

constexpr std::uint32_t kPlain = 1;  // 1 x 1 x 1
constexpr std::uint32_t kPoint = 2;  // no footprint, 1 high
constexpr std::uint32_t kSlab = 3;   // 64 x 64 x 1: 8 x 8 cells
constexpr std::uint32_t kBox = 5;    // a container
constexpr std::uint32_t kCrate = 6;  // 1 x 1 x 1, solid

Game base_game() {
  return support::GameBuilder()
      .shape(kPlain, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1})
      .shape(kPoint, {.z_size = 1, .weight = 1})
      .shape(kSlab, {.x_size = 64, .y_size = 64, .z_size = 1, .weight = 1})
      .shape(kCrate, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1})
      .scripts()
      .build();
}

void lay_all(Game& g, std::uint32_t n, std::uint32_t shape, std::int32_t x, std::int32_t y,
             std::int32_t z, ItemNumber first) {
  for (std::uint32_t i = 0; i < n; ++i) {
    support::lay(g, g.world, static_cast<ItemNumber>(first + i),
                 support::stored_at(shape, x, y, z));
  }
}

// The base alone, a plain item the others rest on or overlap.
Game with_base() {
  Game g = base_game();
  support::lay(g, g.world, kBase, support::stored_at(kPlain, kAt, kAt, 0));
  return g;
}

// The base, and N items on one spot on its top.
template <std::uint32_t N>
Game pile() {
  Game g = with_base();
  lay_all(g, N, kPlain, kAt, kAt, 8, kBase + 1);
  return g;
}

// The same of solid items: lifted, the first carried blocks all the others.
template <std::uint32_t N>
Game solid_pile() {
  Game g = with_base();
  lay_all(g, N, kCrate, kAt, kAt, 8, kBase + 1);
  return g;
}

// The same in two layers: every item of the upper one rests on every item
// of the lower one.
template <std::uint32_t N>
Game two_layers() {
  Game g = with_base();
  lay_all(g, N / 2, kPlain, kAt, kAt, 8, kBase + 1);
  lay_all(g, N - N / 2, kPlain, kAt, kAt, 16, static_cast<ItemNumber>(kBase + 1 + N / 2));
  return g;
}

// Items with no footprint on the base's top, and as many again right above
// them: a footprint meets another only with area, so none rests on another,
// and each item's search for what rests on it meets all of the upper ones.
template <std::uint32_t N>
Game points() {
  Game g = with_base();
  lay_all(g, N / 2, kPoint, kAt - 16, kAt - 16, 8, kBase + 1);
  lay_all(g, N - N / 2, kPoint, kAt - 16, kAt - 16, 16, static_cast<ItemNumber>(kBase + 1 + N / 2));
  return g;
}

// The base and N items on its very spot: each overlaps it.
template <std::uint32_t N>
Game heap() {
  Game g = with_base();
  lay_all(g, N, kPlain, kAt, kAt, 0, kBase + 1);
  return g;
}

// The base as a box holding N items.
template <std::uint32_t N>
Game full_box() {
  Game g = support::GameBuilder()
               .shape(kPlain, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1})
               .shape(kBox, {.family = family::kContainer, .x_size = 1, .y_size = 1, .z_size = 1})
               .scripts()
               .build();
  support::lay(g, g.world, kBase, support::stored_at(kBox, kAt, kAt, 0));
  for (std::uint32_t i = 0; i < N; ++i) {
    support::put(g, g.world, kBase, support::stored_at(kPlain, 0, 0));
  }
  return g;
}

// The game with its N items after the base in the moving items' list, with
// no speed and the gravity given.
Game moving(Game g, std::uint32_t n, std::int32_t gravity) {
  for (std::uint32_t i = 0; i < n; ++i) {
    game::push_item(g, static_cast<ItemNumber>(kBase + 1 + i), {}, gravity, std::nullopt);
  }
  return g;
}

// A heap of N items on one spot, all hovering in the moving items' list (no
// speed, no gravity): every tick the gravity step lists what each touches.
template <std::uint32_t N>
Game hovering_heap() {
  return moving(heap<N>(), N, 0);
}

// The pile as a grab leaves it: every item on the base falling.
template <std::uint32_t N>
Game falling_pile() {
  return moving(pile<N>(), N, 4);
}

// A slab over 8 x 8 cells with N items spread over its top, and the base
// under it: the walk from the base meets the slab, then each item.
template <std::uint32_t N>
Game spread_pile() {
  Game g = with_base();
  support::lay(g, g.world, kBase + 1, support::stored_at(kSlab, kAt + 1024, kAt + 1024, 8));
  for (std::uint32_t i = 0; i < N; ++i) {
    const auto x = static_cast<std::int32_t>(kAt - 1024 + 32 + 8 * (i % 256));
    const auto y = static_cast<std::int32_t>(kAt - 1024 + 32 + 8 * (i / 256));
    support::lay(g, g.world, static_cast<ItemNumber>(kBase + 2 + i),
                 support::stored_at(kPlain, x, y, 16));
  }
  return g;
}

// The base under a slab over 8 x 8 cells (kBase + 1), on which the lattices
// and towers below stand.
Game with_slab() {
  Game g = with_base();
  support::lay(g, g.world, kBase + 1, support::stored_at(kSlab, kAt + 1024, kAt + 1024, 8));
  return g;
}
constexpr std::int32_t kOnSlab = kAt - 1024 + 32;  // a plain item's place at the slab's corner
constexpr std::int32_t kSlabTop = 16;

// Layers of Side x Side plain items (32 x 32 x 8) on a grid of Step units
// on the slab: each item rests on several below (up to 9 on a grid of 16 or
// 24, up to 81 on one of 7), and the walk from the base opens a level for
// each item, taking it where it first meets it.
template <std::int32_t Side, std::int32_t Layers, std::int32_t Step>
Game lattice() {
  Game g = with_slab();
  auto n = static_cast<ItemNumber>(kBase + 2);
  for (std::int32_t layer = 0; layer < Layers; ++layer) {
    for (std::int32_t i = 0; i < Side * Side; ++i) {
      support::lay(g, g.world, n++,
                   support::stored_at(kPlain, kOnSlab + Step * (i % Side),
                                      kOnSlab + Step * (i / Side), kSlabTop + 8 * layer));
    }
  }
  return g;
}

// Count towers of Height plain items, side by side on the slab: each item
// rests on one only, so every level of the walk lists one item.
template <std::int32_t Count, std::int32_t Height>
Game towers() {
  Game g = with_slab();
  auto n = static_cast<ItemNumber>(kBase + 2);
  for (std::int32_t t = 0; t < Count; ++t) {
    for (std::int32_t h = 0; h < Height; ++h) {
      support::lay(g, g.world, n++,
                   support::stored_at(kPlain, kOnSlab + 32 * (t % 64), kOnSlab + 32 * (t / 64),
                                      kSlabTop + 8 * h));
    }
  }
  return g;
}

// Every process calls on the base: its number in the local at bp - 2, whose
// address is pushed, after `args`.
std::string on_base(std::string_view args, std::string_view call) {
  const std::string setup =
      fmt::format("  init 2\n  push.w {}\n  pop.w bp -2\n{}\n  push addr bp -2", kBase, args);
  return bench::looping_class(setup, call);
}

template <Game (*Make)()>
void BM_PileReference(benchmark::State& state) {
  bench::time_flood_tick(state, Make, bench::reference_class(), kBase);
}

template <Game (*Make)()>
void BM_SurfaceWeight(benchmark::State& state) {
  bench::time_flood_tick(state, Make, on_base("", "  calli 4 0x02E"), 0,
                         static_cast<std::size_t>(state.range(0)));
}

template <Game (*Make)()>
void BM_Grab(benchmark::State& state) {
  bench::time_flood_tick(state, Make, on_base("", "  calli 4 0x047"), 0,
                         static_cast<std::size_t>(state.range(0)));
}

// Up by 8 and down again: the base carries what rests on it.
template <Game (*Make)()>
void BM_AscendAndBack(benchmark::State& state) {
  const std::string call = R"(  push.w 8
  push addr bp -2
  calli 6 0x02B
  add sp -6
  push.w -8
  push addr bp -2
  calli 6 0x02B
  add sp -6)";
  bench::time_flood_tick(state, Make, on_base("", call), 0,
                         static_cast<std::size_t>(state.range(0)));
}

// The walk alone, over the pile's base, with what it charges a script (in
// units of a plain instruction), the items it lists, and its time for each
// quarter unit it adds to the World's walk count (`ns_per_walked`).
template <Game (*Make)()>
void BM_PileWalk(benchmark::State& state) {
  const Game g = Make();
  std::uint64_t walked = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    std::vector<ItemNumber> out;
    const std::uint64_t before = g.world.walked;
    actors::touching(g.world, kBase, true, false, true, out);
    walked = g.world.walked - before;
    listed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["charged"] = static_cast<double>(walked / 4);
  state.counters["listed"] = static_cast<double>(listed);
  state.counters["ns_per_walked"] = benchmark::Counter(
      static_cast<double>(walked) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// --- the other calls whose one call may grow faster than its answer ---------

// The base moved to where it stands (kAt, kAt, 0): each move lists the items
// it touches before and after and starts their events.
template <Game (*Make)()>
void BM_MoveInPlace(benchmark::State& state) {
  const std::string setup = fmt::format(
      "  init 16\n  push.w {}\n  pop.w bp -2\n  push.w {}\n  pop.w bp -16\n  push.w {}\n"
      "  pop.w bp -14\n  push.w 0\n  pop.w bp -12\n  push.w 0\n  push addr bp -16\n"
      "  push addr bp -2",
      kBase, kAt, kAt);
  bench::time_flood_tick(state, Make, bench::looping_class(setup, "  calli 10 0x040"), 0,
                         static_cast<std::size_t>(state.range(0)));
}

constexpr std::uint32_t kWalker = 4;  // 1 x 1 x 4, with a walk
constexpr std::uint16_t kFloor = shapeflag::kSolid | shapeflag::kSurfaceB;
constexpr ItemNumber kWalkerNpc = 2;

AnimTable walk_table() {
  const Bytes bytes = support::AnimWriter().action(kWalker, 0, support::climbing_walk(4)).build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

// A walker standing in a heap of N items on its spot, on a floor; solid
// ones it may only leave, as it stands in them already.
template <std::uint32_t N, std::uint32_t Shape = kPlain>
Game walker_in_heap() {
  Game g = support::GameBuilder()
               .shape(kPlain, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1})
               .shape(kCrate, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kWalker, {.x_size = 1, .y_size = 1, .z_size = 4})
               .shape(kSlab, {.flags = kFloor, .x_size = 64, .y_size = 64, .z_size = 1})
               .scripts()
               .build();
  g.data->anim = walk_table();
  support::lay(g, g.world, kBase - 1, support::stored_at(kSlab, kAt + 1024, kAt + 1024, -8));
  StoredItem walker = support::stored_at(kWalker, kAt, kAt, 0);
  walker.npc = kWalkerNpc;
  support::lay(g, g.world, kWalkerNpc, walker);
  lay_all(g, N, Shape, kAt, kAt, 0, kBase);
  return g;
}

// One search for a path from the heap to a point the walker's steps never
// meet, 600 units off or 13 (in the heap's cell, where the search spends
// all its expansions), beside the tick of 1,023 processes on `true` on the
// same game: the search runs in the followers' tick step, once a follower.
template <Game (*Make)()>
void BM_PathFromHeap(benchmark::State& state) {
  const Game g = Make();
  const actors::AnimData d{*g.world_data, g.data->anim};
  const auto off = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(path::find(g.world, d, kWalkerNpc, 0, kAt + off, kAt + off, 0, false));
  }
}

// Everything in the box destroyed, by the first call.
template <Game (*Make)()>
void BM_DestroyContents(benchmark::State& state) {
  bench::time_flood_tick(state, Make, on_base("", "  calli 4 0x03C"), 0,
                         static_cast<std::size_t>(state.range(0)));
}

constexpr std::uint32_t kSmall = 1000;
constexpr std::uint32_t kMid = 16000;
constexpr std::uint32_t kCap = 60000;

#define PILE_ROWS(game, row)                                                       \
  BENCHMARK(BM_PileReference<game>)->Unit(benchmark::kMillisecond)->Iterations(1); \
  BENCHMARK(row<game>)->Arg(1)->Arg(1023)->Unit(benchmark::kMillisecond)->Iterations(1)

PILE_ROWS(pile<kSmall>, BM_SurfaceWeight);
PILE_ROWS(pile<kMid>, BM_SurfaceWeight);
PILE_ROWS(pile<kCap>, BM_SurfaceWeight);
PILE_ROWS(two_layers<kCap>, BM_SurfaceWeight);
PILE_ROWS(points<kCap>, BM_SurfaceWeight);
PILE_ROWS(spread_pile<kCap>, BM_SurfaceWeight);
PILE_ROWS(pile<kSmall>, BM_Grab);
PILE_ROWS(pile<kMid>, BM_Grab);
PILE_ROWS(pile<kCap>, BM_Grab);
PILE_ROWS(two_layers<kCap>, BM_Grab);
PILE_ROWS(pile<kSmall>, BM_AscendAndBack);
PILE_ROWS(pile<kMid>, BM_AscendAndBack);
PILE_ROWS(pile<kCap>, BM_AscendAndBack);
PILE_ROWS(solid_pile<kCap>, BM_AscendAndBack);

// Lattices of some 10,000 and 61,000 items as scripts may lay them, and of
// 4,000, 16,000 and 60,000; towers of as many.
#define LATTICE_ROWS(row)                \
  PILE_ROWS((lattice<19, 28, 24>), row); \
  PILE_ROWS((lattice<60, 17, 7>), row);  \
  PILE_ROWS((lattice<20, 10, 24>), row); \
  PILE_ROWS((lattice<40, 10, 24>), row); \
  PILE_ROWS((lattice<50, 24, 16>), row); \
  PILE_ROWS((towers<100, 40>), row);     \
  PILE_ROWS((towers<400, 40>), row);     \
  PILE_ROWS((towers<1000, 60>), row)

LATTICE_ROWS(BM_SurfaceWeight);
LATTICE_ROWS(BM_Grab);

BENCHMARK(BM_PileWalk<pile<kCap>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<two_layers<kCap>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<points<kCap>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<spread_pile<kCap>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<lattice<19, 28, 24>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<lattice<60, 17, 7>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<lattice<20, 10, 24>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<lattice<50, 24, 16>>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileWalk<towers<1000, 60>>)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PileReference<walker_in_heap<kCap>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PathFromHeap<walker_in_heap<kCap>>)->Arg(600)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathFromHeap<walker_in_heap<kMid, kCrate>>)
    ->Arg(600)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathFromHeap<walker_in_heap<kSmall>>)
    ->Arg(600)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);

PILE_ROWS(pile<kCap>, BM_MoveInPlace);
PILE_ROWS(heap<kMid>, BM_MoveInPlace);
PILE_ROWS(heap<kCap>, BM_MoveInPlace);
PILE_ROWS(full_box<kCap>, BM_DestroyContents);
BENCHMARK(BM_PileReference<heap<4000>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileReference<hovering_heap<4000>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileReference<heap<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileReference<hovering_heap<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileReference<pile<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileReference<falling_pile<kMid>>)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace piles
}  // namespace
