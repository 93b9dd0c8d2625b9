// Flex index parsing and case-insensitive file lookup.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"

namespace {

// 2,048 entries and about 10 MB of data, with sizes from a fixed seed.
Bytes large_archive() {
  std::mt19937 rng(2048);
  std::uniform_int_distribution<std::size_t> size(1000, 9000);
  support::FlexWriter writer;
  for (int i = 0; i < 2048; ++i) writer.add(Bytes(size(rng), static_cast<std::uint8_t>(i)));
  return writer.build();
}

void BM_FlexParseIndex(benchmark::State& state) {
  const Bytes file = large_archive();
  // Each iteration hands the reader its own buffer, as a file read does; the
  // copy is paused so only the table walk is measured.
  for (auto _ : state) {
    state.PauseTiming();
    Bytes copy = file;
    state.ResumeTiming();
    auto archive = flex::parse(std::move(copy));
    benchmark::DoNotOptimize(archive);
    state.PauseTiming();
    { auto drop = std::move(archive); }
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_FlexParseIndex)->Unit(benchmark::kMicrosecond);

void BM_FindFileThreeComponents(benchmark::State& state) {
  support::TempDir dir;
  for (const char* sub : {"STATIC", "STATIC/SUB"}) {
    for (int i = 0; i < 1000; ++i) {
      support::write_file(dir / sub / ("FILE" + std::to_string(i) + ".DAT"), std::string_view("x"));
    }
  }
  for (auto _ : state) {
    auto found = gamedata::find_file(dir.path(), "static/sub/file999.dat");
    if (!found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindFileThreeComponents)->Unit(benchmark::kMicrosecond);

}  // namespace
