// The world painter on the largest map of the full-size synthetic game: a
// full rebuild of the rectangles and buckets, the update after 100 changed
// items, the visible set of a 1280 x 800 view, the roof map's rebuild, and
// one frame of all of it; paints of a 1280 x 800 window at sprite scales 1
// and 2, of windows of four sizes on a sparse and on the densest view, and
// of the whole map with its PNG encoding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/dense_view.hpp"
#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/visibility.hpp"
#include "tqtool/src/png.hpp"

namespace {

// The middle of the map's screen area: screen x runs from -4096 to 4096,
// screen y from 0 to 4096.
const ScreenRect kView{-640, 1648, 1280, 800};
constexpr std::size_t kChanged = 100;

struct Map {
  GameData data;
  std::unique_ptr<WorldData> view;
  World world;
  std::vector<ItemNumber> movable;  // items lying in the world, in random order
};

// The synthetic game's shapes have no flags; every 16th becomes a roof of
// 6 x 6 cells so that the roof map has something to hold.
void add_roofs(std::vector<ShapeInfo>& infos) {
  for (std::size_t s = 0; s < infos.size(); s += 16) {
    infos[s].flags |= shapeflag::kRoofMap | shapeflag::kBit4;
    infos[s].x_size = infos[s].y_size = 6;
  }
}

// The run's full-size game, copied so that its shapes can take roofs.
Map& largest_map() {
  static Map* map = [] {
    auto* m = new Map{bench::full_game(), {}, {}, {}};
    add_roofs(m->data.shape_info);
    m->view = std::make_unique<WorldData>(m->data);
    m->world =
        std::move(world::load_map(m->data, *m->view, support::full_game::kLargestMap)).value();
    for (std::uint32_t i = 0; i < m->world.items().size(); ++i) {
      const Item& it = m->world.item(i);
      if (!it.removed && it.holder.kind == holder::kWorld) {
        m->movable.push_back(m->world.numbers()[i]);
      }
    }
    std::shuffle(m->movable.begin(), m->movable.end(), std::mt19937(77));
    return m;
  }();
  return *map;
}

// Moves 100 items a step east or back west, each time the next 100.
void change_items(Map& m, std::size_t& next, std::int32_t& step) {
  for (std::size_t k = 0; k < kChanged; ++k) {
    if (next == m.movable.size()) {
      next = 0;
      step = -step;
    }
    const ItemNumber n = m.movable[next++];
    StoredItem s = *world::stored_record(m.world, n);
    s.x += step;
    world::set_record_of(m.world, *m.view, n, s);
  }
}

void BM_PainterFullRebuild(benchmark::State& state) {
  Map& m = largest_map();
  for (auto _ : state) {
    Painter p = painter::make();
    benchmark::DoNotOptimize(painter::update_rects(p, *m.view, m.world, kView));
    benchmark::DoNotOptimize(p.buckets.size());
  }
  state.counters["items"] = static_cast<double>(m.world.items().size());
}
BENCHMARK(BM_PainterFullRebuild)->Unit(benchmark::kMillisecond);

void BM_PainterUpdateAfter100Changes(benchmark::State& state) {
  Map& m = largest_map();
  Painter p = painter::make();
  painter::update_rects(p, *m.view, m.world, kView);
  std::size_t next = 0;
  std::int32_t step = 32;
  for (auto _ : state) {
    state.PauseTiming();
    change_items(m, next, step);
    state.ResumeTiming();
    benchmark::DoNotOptimize(painter::update_rects(p, *m.view, m.world, kView));
  }
}
BENCHMARK(BM_PainterUpdateAfter100Changes)->Unit(benchmark::kMicrosecond);

// The steady state: the roof map built and the covered memo filled.
void BM_PainterVisibleItems(benchmark::State& state) {
  Map& m = largest_map();
  Painter p = painter::make();
  painter::update_rects(p, *m.view, m.world, kView);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto items = painter::visible_items(p, *m.view, m.world, kView, {});
    found = items.size();
    benchmark::DoNotOptimize(items.data());
  }
  std::size_t covered = 0;
  for (const std::uint8_t c : p.covered) covered += c == painter::covered::kCovered;
  state.counters["visible"] = static_cast<double>(found);
  state.counters["covered"] = static_cast<double>(covered);
  state.counters["roof_cells"] = static_cast<double>(p.roofs.size());
}
BENCHMARK(BM_PainterVisibleItems)->Unit(benchmark::kMicrosecond);

// As after a roof moved: the roof map and the memo are built anew.
void BM_PainterVisibleItemsNewRoofMap(benchmark::State& state) {
  Map& m = largest_map();
  Painter p = painter::make();
  painter::update_rects(p, *m.view, m.world, kView);
  for (auto _ : state) {
    p.view_key.cut_away_tag = ViewKey::kInvalid;
    const auto items = painter::visible_items(p, *m.view, m.world, kView, {});
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_PainterVisibleItemsNewRoofMap)->Unit(benchmark::kMicrosecond);

// One frame: the update after 100 changes (roofs among them) and the visible
// set.
void BM_PainterFrameAfter100Changes(benchmark::State& state) {
  Map& m = largest_map();
  Painter p = painter::make();
  painter::update_rects(p, *m.view, m.world, kView);
  painter::visible_items(p, *m.view, m.world, kView, {});
  std::size_t next = 0;
  std::int32_t step = 32;
  for (auto _ : state) {
    state.PauseTiming();
    change_items(m, next, step);
    state.ResumeTiming();
    painter::update_rects(p, *m.view, m.world, kView);
    const auto items = painter::visible_items(p, *m.view, m.world, kView, {});
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["roof_map_builds"] =
      static_cast<double>(p.roof_map_builds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PainterFrameAfter100Changes)->Unit(benchmark::kMicrosecond);

SpriteSource source_of(const Map& m) {
  return {m.data.shapes, m.data.palette, m.data.transforms, m.data.shape_info};
}

// A 1280 x 800 window at sprite scale 1 or 2 centred on the view, the
// sprite cache warm: one frame of the player.
void BM_PaintWindow(benchmark::State& state) {
  Map& m = largest_map();
  const auto scale = static_cast<std::uint32_t>(state.range(0));
  constexpr std::uint32_t kWidth = 1280, kHeight = 800;
  Bytes pixels(std::size_t{kWidth} * kHeight * 4);
  Canvas canvas = *canvas::make(pixels, kWidth, kHeight);
  // Kept between frames, as the player keeps it.
  DrawnTiles drawn;
  canvas.drawn = &drawn;
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, scale, scale == 1 ? Scaler::nearest() : Scaler::xbrz());
  Painter p = painter::make();
  const std::int32_t x = kView.x + kView.w / 2 - static_cast<std::int32_t>(kWidth / scale / 2);
  const std::int32_t y = kView.y + kView.h / 2 - static_cast<std::int32_t>(kHeight / scale / 2);
  painter::paint(p, *m.view, source_of(m), m.world, cache, x, y, canvas, {});
  for (auto _ : state) {
    painter::paint(p, *m.view, source_of(m), m.world, cache, x, y, canvas, {});
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PaintWindow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void paint_window_size(benchmark::State& state, Map& m, std::int32_t centre_x,
                       std::int32_t centre_y, ThreadChoice* threads = nullptr) {
  bench::paint_window_size(state, {*m.view, source_of(m), m.world}, {centre_x, centre_y}, threads);
}

// Centred on the middle of the map: a sparse view.
void BM_PaintWindowSize(benchmark::State& state) {
  paint_window_size(state, largest_map(), kView.x + kView.w / 2, kView.y + kView.h / 2);
}
BENCHMARK(BM_PaintWindowSize)
    ->Args({640, 400})
    ->Args({1280, 800})
    ->Args({1920, 1200})
    ->Args({2560, 1600})
    ->UseRealTime()  // the larger canvases are painted by several threads
    ->Unit(benchmark::kMillisecond);

// Centred where the map's items crowd most in a 1280 x 800 view; the last
// argument, when not 0, is the most threads the paint uses.
void BM_PaintDenseWindowSize(benchmark::State& state) {
  Map& m = largest_map();
  static const ScreenRect dense = bench::densest_view(m.world, 1280, 800);
  painter::limit_threads(static_cast<unsigned>(state.range(2)));
  paint_window_size(state, m, dense.x + dense.w / 2, dense.y + dense.h / 2);
  painter::limit_threads(0);
}
BENCHMARK(BM_PaintDenseWindowSize)
    ->Args({640, 400, 0})
    ->Args({1280, 800, 0})
    ->Args({1920, 1200, 0})
    ->Args({2560, 1600, 0})
    ->Args({640, 400, 1})
    ->Args({1280, 800, 1})
    ->Args({1920, 1200, 1})
    ->Args({2560, 1600, 1})
    ->Args({1920, 1200, 1})
    ->Args({1920, 1200, 2})
    ->Args({1920, 1200, 4})
    ->Args({1920, 1200, 8})
    ->ArgNames({"w", "h", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The sparse (0) and the dense (1) view at the two largest windows with at
// most 1, 2, 4 and 8 threads: chosen by the painter (fixed 0) or exactly
// that many (fixed 1). On a busy machine the chosen count should paint no
// slower than one thread.
void BM_PaintThreads(benchmark::State& state) {
  Map& m = largest_map();
  static const ScreenRect dense = bench::densest_view(m.world, 1280, 800);
  static std::map<std::vector<std::int64_t>, ThreadChoice> kept;
  const auto threads = static_cast<unsigned>(state.range(3));
  ThreadChoice& choice = kept[{state.range(0), state.range(2), state.range(3), state.range(4)}];
  choice.pinned = state.range(4) == 1 ? threads : 0;
  painter::limit_threads(threads);
  if (state.range(2) == 1) {
    paint_window_size(state, m, dense.x + dense.w / 2, dense.y + dense.h / 2, &choice);
  } else {
    paint_window_size(state, m, kView.x + kView.w / 2, kView.y + kView.h / 2, &choice);
  }
  painter::limit_threads(0);
}
BENCHMARK(BM_PaintThreads)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const std::int64_t w : {1920, 2560}) {
        for (const std::int64_t dense : {0, 1}) {
          for (const std::int64_t threads : {1, 2, 4, 8}) {
            for (const std::int64_t fixed : {0, 1}) b->Args({w, w * 5 / 8, dense, threads, fixed});
          }
        }
      }
    })
    ->ArgNames({"w", "h", "dense", "threads", "fixed"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The painter's work for the densest view at four window sizes: its
// visible items and their draw order, worked out anew each time (a paint
// keeps them while the view and its items stay as they are).
void BM_PainterDenseView(benchmark::State& state) {
  Map& m = largest_map();
  static const ScreenRect dense = bench::densest_view(m.world, 1280, 800);
  const auto width = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  const ScreenRect view{dense.x + dense.w / 2 - width / 2, dense.y + dense.h / 2 - height / 2,
                        width, height};
  Painter p = painter::make();
  bench::time_view_order(state, p, *m.view, m.world, view);
}
BENCHMARK(BM_PainterDenseView)->Apply(bench::window_sizes)->Unit(benchmark::kMillisecond);

// The draw order alone of that window's visible items at scale 1.
void BM_DrawOrderWindow(benchmark::State& state) {
  Map& m = largest_map();
  Painter p = painter::make();
  painter::update_rects(p, *m.view, m.world, kView);
  const auto items = painter::visible_items(p, *m.view, m.world, kView, {});
  for (auto _ : state) {
    const auto order = painter::draw_order(p, *m.view, m.world, items);
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_DrawOrderWindow)->Unit(benchmark::kMillisecond);

struct WholeMap {
  ScreenBounds bounds;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

WholeMap whole_map(Map& m) {
  Painter p = painter::make();
  painter::update_rects(p, *m.view, m.world, ScreenRect{});
  const ScreenBounds b = p.bounds;
  return {b, static_cast<std::uint32_t>(b.max_x - b.min_x),
          static_cast<std::uint32_t>(b.max_y - b.min_y)};
}

// What the tool's whole-map export paints at scale 1, from a new painter and
// a cold sprite cache, as the tool does.
void BM_PaintWholeMap(benchmark::State& state) {
  Map& m = largest_map();
  const WholeMap whole = whole_map(m);
  Bytes pixels(std::size_t{whole.width} * whole.height * 4);
  Canvas canvas = *canvas::make(pixels, whole.width, whole.height);
  for (auto _ : state) {
    SpriteCache cache = sprite::cache_new();
    sprite::cache_set_scale(cache, 1, Scaler::xbrz());
    Painter p = painter::make();
    painter::paint(p, *m.view, source_of(m), m.world, cache, whole.bounds.min_x, whole.bounds.min_y,
                   canvas, {.show_hidden = true});
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["megapixels"] = static_cast<double>(whole.width) * whole.height / 1e6;
}
// Painted by several threads: the real time is the measure.
BENCHMARK(BM_PaintWholeMap)->UseRealTime()->Unit(benchmark::kMillisecond);

// The PNG encoding of that picture.
void BM_EncodeWholeMap(benchmark::State& state) {
  Map& m = largest_map();
  const WholeMap whole = whole_map(m);
  Bytes pixels(std::size_t{whole.width} * whole.height * 4);
  Canvas canvas = *canvas::make(pixels, whole.width, whole.height);
  SpriteCache cache = sprite::cache_new();
  Painter p = painter::make();
  painter::paint(p, *m.view, source_of(m), m.world, cache, whole.bounds.min_x, whole.bounds.min_y,
                 canvas, {.show_hidden = true});
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto encoded = png::encode(whole.width, whole.height, pixels);
    bytes = encoded->size();
    benchmark::DoNotOptimize(encoded->data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeWholeMap)->Unit(benchmark::kMillisecond);

}  // namespace
