// The painter and the paint over the crowded town built into the largest
// map (crowded_view.hpp), at four window sizes on one thread; and how
// crowded the densest view of every map of the full-size game is, which is
// why the town is built rather than found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "bench/crowded_view.hpp"
#include "bench/dense_view.hpp"
#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/order_graph.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/visibility.hpp"

namespace {

SpriteSource full_source() {
  const GameData& g = bench::full_game();
  return {g.shapes, g.palette, g.transforms, g.shape_info};
}

painter::ScreenPoint town_centre() {
  static const painter::ScreenPoint centre = bench::town_centre(bench::largest_map());
  return centre;
}

ScreenRect window_on_town(const benchmark::State& state) {
  const painter::ScreenPoint centre = town_centre();
  const auto width = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  return {static_cast<std::int32_t>(centre.x - width / 2),
          static_cast<std::int32_t>(centre.y - height / 2), width, height};
}

// The painter's work for the town's view: its visible items and their draw
// order, searched anew each time, as when the view has moved and the
// painter keeps no edges.
void BM_PainterCrowdedView(benchmark::State& state) {
  Painter p = painter::make();
  bench::time_view_order(state, p, bench::largest_map_data(), bench::crowded_map(),
                         window_on_town(state));
}
BENCHMARK(BM_PainterCrowdedView)->Apply(bench::window_sizes)->Unit(benchmark::kMillisecond);

// The same work as the view scrolls two pixels a frame and eight of its
// items move, the painter keeping its draw-order edges between frames: as
// a walk through the town goes. Over the first 180 frames the order is
// checked against a search anew, and the items are put back at the end.
void BM_PainterCrowdedViewScrolling(benchmark::State& state) {
  const WorldData& data = bench::largest_map_data();
  World& w = bench::crowded_map();
  ScreenRect view = window_on_town(state);
  Painter p = painter::make();
  painter::update_rects(p, data, w, view);
  std::vector<std::uint32_t> items;
  std::vector<std::uint32_t> order;
  painter::visible_items(p, data, w, view, {}, items);
  std::vector<std::pair<ItemNumber, StoredItem>> movers;
  for (std::size_t k = 0; k < 8 && !items.empty(); ++k) {
    const std::uint32_t i = items[(2 * k + 1) * items.size() / 16];
    movers.emplace_back(w.numbers()[i], w.item(i).stored);
  }
  int frame = 0;
  const auto step = [&] {
    const int d = (frame++ / 45) % 2 == 0 ? 1 : -1;
    view.x += 2 * d;
    view.y += d;
    for (const auto& [n, first] : movers) {
      StoredItem s = world::find(w, n)->stored;
      s.x += 4 * d;
      world::set_record_of(w, data, n, s);
    }
    painter::update_rects(p, data, w, view);
    painter::visible_items(p, data, w, view, {}, items);
    order_graph::order(p, data, w, items, order);
  };
  bool same = true;
  for (int f = 0; f < 180 && same; ++f) {
    step();
    same = order == painter::draw_order(std::as_const(p), data, w, items);
  }
  if (!same) state.SkipWithError("the kept draw order differs from a search anew");
  for (auto _ : state) {
    if (!same) break;
    step();
    benchmark::DoNotOptimize(order.data());
  }
  for (const auto& [n, first] : movers) world::set_record_of(w, data, n, first);
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_PainterCrowdedViewScrolling)
    ->Apply(bench::window_sizes)
    ->Unit(benchmark::kMillisecond);

// The paint of the town's view at scale 1 on one thread, the view unchanged
// from frame to frame.
void BM_PaintCrowdedWindowSize(benchmark::State& state) {
  painter::limit_threads(1);
  bench::paint_window_size(state, {bench::largest_map_data(), full_source(), bench::crowded_map()},
                           town_centre());
  painter::limit_threads(0);
}
BENCHMARK(BM_PaintCrowdedWindowSize)->Apply(bench::window_sizes)->Unit(benchmark::kMillisecond);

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
