// Grouping and glob expansion of a full-size synthetic FIXED.DAT.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/flex_writer.hpp"
#include "tests/support/full_game.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/map.hpp"

namespace {

constexpr std::size_t kMaps = support::full_game::kMaps;
constexpr std::size_t kRecords = support::full_game::kFixedRecords;
constexpr std::size_t kGlobs = support::full_game::kGlobs;
constexpr std::uint16_t kShapes = 1024;
// Shapes below 64 are containers, 64 and 65 glob eggs, the rest plain.
constexpr std::uint16_t kContainers = 64;
constexpr std::uint16_t kGlobEgg = 64;

// Shapes from 66 up keep the family a default ShapeInfo has. The table has kShapes entries, so a
// shape number used as its index must stay below 1024.
std::vector<ShapeInfo> shape_infos() {
  std::vector<ShapeInfo> infos(kShapes);
  for (std::uint16_t s = 0; s < kContainers; ++s) infos[s].family = family::kContainer;
  infos[kGlobEgg].family = infos[kGlobEgg + 1].family = family::kGlobEgg;
  return infos;
}

struct Fixture {
  FlexArchive fixed;
  std::vector<Glob> globs;
  std::vector<ShapeInfo> infos = shape_infos();
};

const Fixture& fixture() {
  // Built on the first call, which both benchmarks make before their timed loop. The fixed seed
  // and the fixed order of draws give the same archive and globs in every run, so changing the
  // order of the steps below changes the data measured.
  static const Fixture f = [] {
    Fixture out;
    std::mt19937 rng(1120);
    support::FlexWriter flex;
    // The remainder goes one record each to the first maps, so the sizes add up to kRecords
    // exactly: 10 records over 4 maps would give 3, 3, 2 and 2.
    for (std::size_t m = 0; m < kMaps; ++m)
      flex.add(support::full_map_entry(rng, kRecords / kMaps + (m < kRecords % kMaps)));
    out.fixed = std::move(*flex::parse(flex.build()));
    for (std::size_t g = 0; g < kGlobs; ++g) {
      Glob glob;
      // From 1 to 20 members, so no glob is empty.
      const std::size_t members = 1 + rng() % 20;
      for (std::size_t i = 0; i < members; ++i) {
        // The casts keep the low 8 bits, 0 to 255. The 16-bit value runs from 100 to 999, past the
        // container and glob egg numbers and below kShapes.
        glob.members.push_back({static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                static_cast<std::uint8_t>(rng() % 8),
                                static_cast<std::uint16_t>(100 + rng() % 900), 0});
      }
      out.globs.push_back(std::move(glob));
    }
    return out;
  }();
  return f;
}

std::size_t total_records(const Fixture& f) {
  std::size_t n = 0;
  for (std::size_t m = 0; m < f.fixed.count(); ++m)
    n += flex::entry(f.fixed, m)->size() / map::kRecordSize;
  return n;
}

void BM_GroupRecordsAllMaps(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    // One iteration covers every map, so the time shown is for the whole archive.
    for (std::size_t m = 0; m < f.fixed.count(); ++m) {
      auto items = map::group_records(*flex::entry(f.fixed, m), f.infos);
      benchmark::DoNotOptimize(items.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total_records(f)));
}
BENCHMARK(BM_GroupRecordsAllMaps)->Unit(benchmark::kMillisecond);

void BM_ExpandGlobsAllMaps(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t produced = 0;
  for (auto _ : state) {
    // Reset on each pass, so items_out reports the output of one pass and not a sum that grows
    // with the iteration count.
    produced = 0;
    for (std::size_t m = 0; m < f.fixed.count(); ++m) {
      auto items = map::expand_globs(*flex::entry(f.fixed, m), f.globs, f.infos);
      produced += items->size();
      benchmark::DoNotOptimize(items->data());
    }
  }
  // The rate counts records read, as in the grouping benchmark, so the two compare directly; the
  // items produced are reported apart.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total_records(f)));
  state.counters["items_out"] = static_cast<double>(produced);
}
BENCHMARK(BM_ExpandGlobsAllMaps)->Unit(benchmark::kMillisecond);

}  // namespace
