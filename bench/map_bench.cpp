// Grouping and glob expansion of a full-size synthetic FIXED.DAT.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/map.hpp"

namespace {

constexpr std::size_t kMaps = 256;
constexpr std::size_t kRecords = 150000;
constexpr std::size_t kGlobs = 500;
constexpr std::uint16_t kShapes = 1024;
// Shapes below 64 are containers, 64 and 65 glob eggs, the rest plain.
constexpr std::uint16_t kContainers = 64;
constexpr std::uint16_t kGlobEgg = 64;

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

// One map's records: mostly plain items, some containers holding one to
// three items (some nested), and about one glob egg in a hundred.
Bytes map_entry(std::mt19937& rng, std::size_t records) {
  std::uniform_int_distribution<int> kind(0, 99), coord(2, 16383), plain(kGlobEgg + 2, kShapes - 1);
  support::MapEntryWriter w;
  std::size_t written = 0;
  while (written < records) {
    const int k = kind(rng);
    const auto x = static_cast<std::uint16_t>(coord(rng)), y = static_cast<std::uint16_t>(coord(rng));
    if (k == 0) {
      w.item(x, y, 0, static_cast<std::uint16_t>(kGlobEgg + rng() % 2), 0, static_cast<std::uint16_t>(rng() % kGlobs));
      ++written;
    } else if (k < 10 && written + 4 <= records) {
      w.item(x, y, 0, static_cast<std::uint16_t>(rng() % kContainers));
      w.inside(1, 3, 3, static_cast<std::uint16_t>(rng() % kContainers)).inside(2, 1, 1, static_cast<std::uint16_t>(plain(rng)));
      w.inside(1, 5, 5, static_cast<std::uint16_t>(plain(rng)));
      written += 4;
    } else {
      w.item(x, y, static_cast<std::uint8_t>(rng() % 16), static_cast<std::uint16_t>(plain(rng)));
      ++written;
    }
  }
  return w.bytes();
}

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture out;
    std::mt19937 rng(1120);
    support::FlexWriter flex;
    for (std::size_t m = 0; m < kMaps; ++m) flex.add(map_entry(rng, kRecords / kMaps + (m < kRecords % kMaps)));
    out.fixed = std::move(*flex::parse(flex.build()));
    for (std::size_t g = 0; g < kGlobs; ++g) {
      Glob glob;
      const std::size_t members = 1 + rng() % 20;
      for (std::size_t i = 0; i < members; ++i) {
        glob.members.push_back({static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                static_cast<std::uint8_t>(rng() % 8), static_cast<std::uint16_t>(100 + rng() % 900), 0});
      }
      out.globs.push_back(std::move(glob));
    }
    return out;
  }();
  return f;
}

std::size_t total_records(const Fixture& f) {
  std::size_t n = 0;
  for (std::size_t m = 0; m < f.fixed.count(); ++m) n += flex::entry(f.fixed, m)->size() / map::kRecordSize;
  return n;
}

void BM_GroupRecordsAllMaps(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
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
    produced = 0;
    for (std::size_t m = 0; m < f.fixed.count(); ++m) {
      auto items = map::expand_globs(*flex::entry(f.fixed, m), f.globs, f.infos);
      produced += items.size();
      benchmark::DoNotOptimize(items.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total_records(f)));
  state.counters["items_out"] = static_cast<double>(produced);
}
BENCHMARK(BM_ExpandGlobsAllMaps)->Unit(benchmark::kMillisecond);

}  // namespace
