// The painter and the paint over the crowded town built into the largest
// map (crowded_view.hpp), at four window sizes on one thread; and how
// crowded the densest view of every map of the full-size game is, which is
// why the town is built rather than found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/crowded_view.hpp"
#include "bench/dense_view.hpp"
#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/visibility.hpp"

namespace {

SpriteSource full_source() {
  const GameData& g = bench::full_game();
  return {g.shapes, g.palette, g.transforms, g.shape_info};
}

ScreenRect window_on_town(const benchmark::State& state) {
  static const painter::ScreenPoint centre = bench::town_centre(bench::largest_map());
  const auto width = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  return {static_cast<std::int32_t>(centre.x - width / 2),
          static_cast<std::int32_t>(centre.y - height / 2), width, height};
}

void view_counters(benchmark::State& state, Painter& p, SpriteCache& cache,
                   const ScreenRect& view) {
  const bench::DrawnItems shown = bench::drawn_items(p, bench::largest_map_data(), full_source(),
                                                     bench::crowded_map(), cache, view);
  const double area = static_cast<double>(view.w) * view.h;
  state.counters["items"] = static_cast<double>(shown.items);
  // Sprite pixels drawn per view pixel.
  state.counters["overdraw"] = static_cast<double>(shown.pixels) / area;
}

// The painter's work for the town's view: its visible items and their draw
// order, worked out anew each time, as when the view has moved.
void BM_PainterCrowdedView(benchmark::State& state) {
  World& w = bench::crowded_map();
  const WorldData& data = bench::largest_map_data();
  const ScreenRect view = window_on_town(state);
  Painter p = painter::make();
  painter::update_rects(p, data, w, view);
  std::vector<std::uint32_t> items;
  std::vector<std::uint32_t> order;
  for (auto _ : state) {
    painter::visible_items(p, data, w, view, {}, items);
    painter::draw_order(p, data, w, items, order);
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_PainterCrowdedView)
    ->Args({640, 400})
    ->Args({1280, 800})
    ->Args({1920, 1200})
    ->Args({2560, 1600})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond);

// The paint of the town's view at scale 1 on one thread, the view unchanged
// from frame to frame and the sprite cache warm, the canvas's record of
// drawn tiles kept as the player keeps it.
void BM_PaintCrowdedWindowSize(benchmark::State& state) {
  World& w = bench::crowded_map();
  const WorldData& data = bench::largest_map_data();
  const ScreenRect view = window_on_town(state);
  const auto width = static_cast<std::uint32_t>(view.w);
  const auto height = static_cast<std::uint32_t>(view.h);
  Bytes pixels(std::size_t{width} * height * 4);
  Canvas canvas = *canvas::make(pixels, width, height);
  DrawnTiles drawn;
  canvas.drawn = &drawn;
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, 1, Scaler::nearest());
  Painter p = painter::make();
  painter::limit_threads(1);
  painter::paint(p, data, full_source(), w, cache, view.x, view.y, canvas, {});
  for (auto _ : state) {
    painter::paint(p, data, full_source(), w, cache, view.x, view.y, canvas, {});
    benchmark::DoNotOptimize(pixels.data());
  }
  painter::limit_threads(0);
  view_counters(state, p, cache, view);
  state.counters["order_builds"] = static_cast<double>(p.order_builds);
}
BENCHMARK(BM_PaintCrowdedWindowSize)
    ->Args({640, 400})
    ->Args({1280, 800})
    ->Args({1920, 1200})
    ->Args({2560, 1600})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond);

// The densest 1280 x 800 view of every map of the full-size game, as the
// player draws it at scale 1: the most items drawn in one, the map it is
// on, and that view's overdraw. Once: it loads all 256 maps.
void BM_DensestViewOfEveryMap(benchmark::State& state) {
  const GameData& g = bench::full_game();
  const WorldData& data = bench::largest_map_data();
  bench::DrawnItems most;
  double most_map = 0;
  for (auto _ : state) {
    for (std::uint16_t map = 0; map < support::full_game::kMaps; ++map) {
      auto loaded = world::load_map(g, data, map);
      if (!loaded) continue;
      const ScreenRect view = bench::densest_view(*loaded, 1280, 800);
      Painter p = painter::make();
      painter::update_rects(p, data, *loaded, view);
      SpriteCache cache = sprite::cache_new();
      const bench::DrawnItems drawn =
          bench::drawn_items(p, data, full_source(), *loaded, cache, view);
      if (drawn.items > most.items) {
        most = drawn;
        most_map = map;
      }
    }
  }
  state.counters["most_items"] = static_cast<double>(most.items);
  state.counters["map"] = most_map;
  state.counters["overdraw"] = static_cast<double>(most.pixels) / (1280.0 * 800.0);
}
BENCHMARK(BM_DensestViewOfEveryMap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
