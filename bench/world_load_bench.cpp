// Loading the largest map of a full-size synthetic game into a World, and the
// per-tick work on it: a square search around the Avatar, a walk over the
// whole map, one scenery tick and one fast-area update.
#include <benchmark/benchmark.h>

#include <limits>
#include <random>

#include "bench/largest_map.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/search.hpp"

namespace {

constexpr std::uint16_t kShapes = 1024;
// Shapes below 64 are containers, 64 and 65 glob eggs, 66 to 127 animate,
// 128 is the Avatar and the NPCs, the rest plain scenery.
constexpr std::uint16_t kContainers = 64;
constexpr std::uint16_t kGlobEgg = 64;
constexpr std::uint16_t kAnimated = 66;
constexpr std::uint16_t kActor = 128;
constexpr std::uint16_t kMaps = 8;
constexpr std::uint16_t kLargest = 5;
constexpr std::size_t kRecords = 17000;
constexpr std::size_t kGlobs = 64;
constexpr std::size_t kNpcs = 120;
constexpr std::uint16_t kAvatarX = 8000, kAvatarY = 8000;

std::vector<ShapeInfo> shape_infos(std::mt19937& rng) {
  std::vector<ShapeInfo> infos(kShapes);
  for (std::uint16_t s = 0; s < kShapes; ++s) {
    ShapeInfo& i = infos[s];
    i.flags = static_cast<std::uint16_t>(rng() & 0x3F1F);
    i.x_size = static_cast<std::uint8_t>(1 + rng() % 8);
    i.y_size = static_cast<std::uint8_t>(1 + rng() % 8);
    i.z_size = static_cast<std::uint8_t>(rng() % 8);
    if (s < kContainers) i.family = family::kContainer;
    if (s >= kAnimated && s < kActor) {
      i.anim_kind = static_cast<std::uint8_t>(1 + rng() % 6);
      i.anim_param = static_cast<std::uint8_t>(rng() % 5);
      i.anim_period = static_cast<std::uint8_t>(rng() % 4);
    }
  }
  infos[kGlobEgg].family = infos[kGlobEgg + 1].family = family::kGlobEgg;
  infos[kActor] = {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5};
  return infos;
}

Bytes shape_archive() {
  support::FlexWriter flex;
  for (std::uint16_t s = 0; s < kShapes; ++s) {
    support::ShapeWriter w;
    const int frames = s >= kAnimated && s <= kActor ? 8 : 2;
    for (int f = 0; f < frames; ++f)
      w.add(support::FramePicture::solid(16, 8, static_cast<std::uint8_t>(f + 1)));
    flex.set(s, w.build());
  }
  return flex.build();
}

Bytes glob_archive(std::mt19937& rng) {
  support::FlexWriter flex;
  for (std::size_t g = 0; g < kGlobs; ++g) {
    std::vector<support::GlobSpec> members;
    for (int m = 0; m < 4; ++m) {
      members.push_back({static_cast<std::uint8_t>(rng() % 250),
                         static_cast<std::uint8_t>(rng() % 250), 0,
                         static_cast<std::uint16_t>(200 + rng() % 800), 0});
    }
    flex.add(support::glob_entry(members));
  }
  return flex.build();
}

// Mostly plain items around the middle of the map, containers holding one to
// three items (some nested), animated scenery and a few glob eggs.
Bytes map_entry(std::mt19937& rng, std::size_t records) {
  std::uniform_int_distribution<int> kind(0, 99), coord(2, 16383), plain(kActor + 1, kShapes - 1);
  support::MapEntryWriter w;
  std::size_t written = 0;
  while (written < records) {
    const int k = kind(rng);
    const auto x = static_cast<std::uint16_t>(coord(rng)),
               y = static_cast<std::uint16_t>(coord(rng));
    if (k == 0) {
      w.item(x, y, 0, static_cast<std::uint16_t>(kGlobEgg + rng() % 2), 0,
             static_cast<std::uint16_t>(rng() % kGlobs));
      ++written;
    } else if (k < 10) {
      w.item(x, y, 0, static_cast<std::uint16_t>(rng() % kContainers));
      w.inside(1, 3, 3, static_cast<std::uint16_t>(rng() % kContainers))
          .inside(2, 1, 1, static_cast<std::uint16_t>(plain(rng)));
      w.inside(1, 5, 5, static_cast<std::uint16_t>(plain(rng)));
      written += 4;
    } else if (k < 20) {
      w.item(x, y, static_cast<std::uint8_t>(rng() % 16),
             static_cast<std::uint16_t>(kAnimated + rng() % (kActor - kAnimated)),
             static_cast<std::uint8_t>(rng() % 8));
      ++written;
    } else {
      w.item(x, y, static_cast<std::uint8_t>(rng() % 16), static_cast<std::uint16_t>(plain(rng)));
      ++written;
    }
  }
  return w.bytes();
}

// The Avatar and the NPCs on the largest map, each carrying two items.
support::ObjectCacheWriter object_cache(std::mt19937& rng) {
  support::ObjectCacheWriter cache;
  std::uniform_int_distribution<int> near(-3000, 3000);
  cache.slot(1, {kAvatarX, kAvatarY, 0, kActor, 0, 0, 0, 0, kLargest, 0});
  for (std::size_t n = 2; n <= kNpcs; ++n) {
    cache.slot(
        n, {static_cast<std::uint16_t>(kAvatarX + near(rng)),
            static_cast<std::uint16_t>(kAvatarY + near(rng)), 0, kActor, 0, 0, 0, 0, kLargest, 0});
  }
  std::size_t slot = 256;
  for (std::size_t n = 1; n <= kNpcs; ++n) {
    for (int i = 0; i < 2; ++i) {
      cache.contained(slot++, static_cast<std::uint16_t>(n), 1, 1,
                      static_cast<std::uint16_t>(kActor + 1 + rng() % 100));
    }
  }
  cache.index_word(0, kMaps + 1);  // the cache's grid belongs to no map here
  return cache;
}

struct Game {
  GameData data;
  std::unique_ptr<WorldData> view;

  Game() {
    std::mt19937 rng(20000);
    data.shape_info = shape_infos(rng);
    data.shapes = shape::new_archive(std::move(*flex::parse(shape_archive())));
    data.globs = map::parse_globs(*flex::parse(glob_archive(rng)));
    support::FlexWriter fixed, nonfixed;
    for (std::uint16_t m = 0; m < kMaps; ++m) {
      fixed.add(map_entry(rng, m == kLargest ? kRecords : 2000));
      nonfixed.add(map_entry(rng, m == kLargest ? kRecords / 8 : 200));
    }
    data.fixed = std::move(*flex::parse(fixed.build()));
    data.nonfixed = std::move(*flex::parse(nonfixed.build()));
    support::ObjectCacheWriter cache = object_cache(rng);
    data.object_cache = cache.cache();
    data.cache_index = cache.index();
    view = std::make_unique<WorldData>(data);
  }
};

const Game& game() {
  static const Game g;
  return g;
}

// The largest map, loaded once; the first load also decodes every shape.
World& loaded() {
  static World w = std::move(world::load_map(game().data, *game().view, kLargest)).value();
  return w;
}

void BM_WorldLoadLargestMap(benchmark::State& state) {
  const Game& g = game();
  std::size_t items = loaded().items().size();
  for (auto _ : state) {
    World w = std::move(world::load_map(g.data, *g.view, kLargest)).value();
    items = w.items().size();
    benchmark::DoNotOptimize(w.items().data());
  }
  state.counters["items"] = static_cast<double>(items);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
}
BENCHMARK(BM_WorldLoadLargestMap)->Unit(benchmark::kMillisecond);

void BM_WorldSquareSearchAroundAvatar(benchmark::State& state) {
  const World& w = loaded();
  const Item& avatar = *world::find(w, kAvatar);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto items = search::items_in_square(w, avatar.stored.x, avatar.stored.y, 512);
    found = items.size();
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_WorldSquareSearchAroundAvatar)->Unit(benchmark::kMicrosecond);

void BM_WorldWholeMapWalk(benchmark::State& state) {
  const World& w = loaded();
  const search::WorldRect all{0, 65535, 0, 65535};
  std::size_t met = 0;
  for (auto _ : state) {
    met = 0;
    search::CellQuery(w, all, [&all](std::uint32_t, const Item& it) {
      return world::footprint_in_square(it, all);
    }).each([&met](std::uint32_t) {
      ++met;
      return true;
    });
    benchmark::DoNotOptimize(met);
  }
  state.counters["met"] = static_cast<double>(met);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * met));
}
BENCHMARK(BM_WorldWholeMapWalk)->Unit(benchmark::kMicrosecond);

void BM_WorldSceneryTick(benchmark::State& state) {
  World& w = loaded();
  std::uint32_t tick = 0;
  for (auto _ : state) {
    const auto scripted = scenery::tick(w, *game().view, tick++);
    benchmark::DoNotOptimize(scripted.data());
    // The renderer drains the changed list every frame.
    world::drain_changed(w);
  }
  state.counters["animated"] = static_cast<double>(w.animated().size());
}
BENCHMARK(BM_WorldSceneryTick)->Unit(benchmark::kMicrosecond);

void BM_WorldFastAreaUpdate(benchmark::State& state) {
  World& w = loaded();
  const ViewSize view{1280, 800};
  std::size_t inside = 0;
  for (auto _ : state) {
    const FastAreaChange change = world::update_fast_area(w, view);
    benchmark::DoNotOptimize(change.entered.data());
  }
  for (const Item& it : w.items()) inside += it.fast_area;
  state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(BM_WorldFastAreaUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace bench {

World& largest_map() { return loaded(); }
const WorldData& largest_map_data() { return *game().view; }

}  // namespace bench
