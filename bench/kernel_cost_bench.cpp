// What one tick costs when 1,023 processes spend their whole budget on one
// of the machine's own costly calls or instructions: the process table's
// queries and resets, the heap's copies and searches, search loops over a
// crowded map, placement tests in a crowded cell. Each row stands beside the
// reference row on the same game in the same run: the same processes looping
// on `true`.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "bench/script_flood.hpp"
#include "tests/support/game_builder.hpp"
#include "tqdata/src/shapeinfo.hpp"

namespace {

constexpr std::uint16_t kItem = 300;

Game plain_game() { return support::GameBuilder().scripts().build(); }

// A game whose map holds `n` items on one spot, for the searches.
Game crowded_game(std::uint32_t n) {
  Game g = support::GameBuilder().scripts().build();
  for (std::uint32_t i = 0; i < n; ++i) {
    support::lay(g, g.world, static_cast<ItemNumber>(kItem + i), support::stored_at(1, 1000, 1000));
  }
  return g;
}

void flood(benchmark::State& state, std::string_view setup, std::string_view call,
           std::uint16_t item = kItem) {
  bench::time_flood_tick(state, plain_game, bench::looping_class(setup, call), item);
}

void BM_KernelReference(benchmark::State& state) {
  bench::time_flood_tick(state, plain_game, bench::reference_class(), kItem);
}

// Every process counts every other: item 0 and type 6 match all.
void BM_KernelGetNumProcesses(benchmark::State& state) {
  flood(state, "  push.w 6\n  push.w 0", "  calli 4 0x0CA");
}

// Each process takes its pid for its item and resets the processes of that
// item and type 5: only itself, which is spared, so every call finds nothing
// to end.
void BM_KernelResetRef(benchmark::State& state) {
  flood(state, "  push.w 5\n  push pid\n  set info\n  push.w 5\n  push pid", "  calli 4 0x0CB");
}

// Every process resets every other: the first call ends them all.
void BM_KernelResetRefAll(benchmark::State& state) {
  flood(state, "  push.w 6\n  push.w 0", "  calli 4 0x0CB");
}

// The exclude instruction counts the processes alike to the running one.
void BM_KernelExclude(benchmark::State& state) {
  flood(state, "  push.w 5\n  push pid\n  set info", "  exclude");
}

void BM_KernelIsSfxPlaying(benchmark::State& state) {
  flood(state, "  push.w 7", "  calli 2 0x0F2");
}

void BM_KernelNumToStr(benchmark::State& state) {
  flood(state, "  push.w 12345", "  calli 2 0x0B9\n  push ret.w\n  free str sp 0\n  add sp -2");
}

constexpr std::uint32_t kCrowd = 60000;

Game crowd() { return crowded_game(kCrowd); }

void BM_KernelCrowdReference(benchmark::State& state) {
  bench::time_flood_tick(state, crowd, bench::reference_class(), kItem);
}

constexpr std::uint32_t kSolidShape = 2;

// The crowd as solid blocks all in one cell, 40 above the floor, where a
// block of the same shape fits under them: a placement test there looks at
// every one of them and finds none in its way.
Game solid_crowd() {
  Game g =
      support::GameBuilder()
          .shape(kSolidShape, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1})
          .scripts()
          .build();
  for (std::uint32_t i = 0; i < kCrowd; ++i) {
    support::lay(g, g.world, static_cast<ItemNumber>(kItem + i),
                 support::stored_at(kSolidShape, 1000, 1000, 40));
  }
  return g;
}

void BM_KernelSolidCrowdReference(benchmark::State& state) {
  bench::time_flood_tick(state, solid_crowd, bench::reference_class(), kItem);
}

// `CurrentMap::canExistAt` of a block under the crowd, ignoring no item.
void BM_KernelCanExistAt(benchmark::State& state) {
  const std::string setup =
      "  push.w 0\n  push.w 0\n  push.w 0\n  push.w 1000\n  push.w 1000\n  push.w 2";
  bench::time_flood_tick(state, solid_crowd, bench::looping_class(setup, "  calli 12 0x0D4"),
                         kItem);
}

// A search of the whole map around the first item whose condition keeps
// nothing: the loop ends at once, and the next iteration searches again.
void BM_KernelLoopSearch(benchmark::State& state) {
  const std::string call = R"(  loopscr 0
  loopscr 0
  loopscr 37
  push.w 0xFFFF
  push.w 300
  loop -2 3 2
  add sp -54)";
  bench::time_flood_tick(state, crowd, bench::looping_class("  init 2", call), kItem);
}

// A 32 KiB string made by doubling, in the process's first local: 1,023 of
// them and their copies stay within the heap's 64 MiB.
std::string long_string_setup() {
  std::string setup = "  init 2\n  push str \"abcdefgh\"\n  pop.w bp -2\n";
  for (int i = 0; i < 12; ++i) {
    setup += "  push.w bp -2\n  push str bp -2\n  str concat\n  pop.w bp -2\n";
  }
  return setup;
}

// A copy of the long string, freed at once.
void BM_KernelCopyLongString(benchmark::State& state) {
  flood(state, long_string_setup(), "  push str bp -2\n  free str sp 0\n  add sp -2");
}

// A game whose item 300 is the book whose text stands in the class code;
// the scripts carry a class of 1 MiB that does not hold it.
Game book_game() {
  Game g = plain_game();
  StoredItem book = support::stored_at(288, 1000, 1000);
  book.quality = 102;
  support::lay(g, g.world, kItem, book);
  return g;
}

std::string with_filler(std::string classes) {
  classes += "class Filler\nfill:\n";
  for (int line = 0; line < 4096; ++line) {
    classes += "  raw";
    for (int i = 0; i < 256; ++i) classes += " 1";
    classes += "\n";
  }
  return classes;
}

void BM_KernelBookReference(benchmark::State& state) {
  bench::time_flood_tick(state, book_game, with_filler(bench::reference_class()), kItem);
}

// Each process reads the book: the pointer to its own item, no string.
void BM_KernelReadSpecialBook(benchmark::State& state) {
  const std::string main = bench::looping_class("  push.w 0\n  push.d bp 6", "  calli 6 0x06E");
  bench::time_flood_tick(state, book_game, with_filler(main), kItem);
}

BENCHMARK(BM_KernelReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelGetNumProcesses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelResetRef)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelResetRefAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelExclude)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelIsSfxPlaying)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelNumToStr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelCopyLongString)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelBookReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelReadSpecialBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KernelCrowdReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KernelLoopSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KernelSolidCrowdReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KernelCanExistAt)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
