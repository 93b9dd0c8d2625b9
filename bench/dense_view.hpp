#pragma once
// The densest view of a map: where its items crowd most, the view the
// player shows when it stands among them. The sparse benchmarks look at
// the middle of the map, where a 1280 x 800 view holds about 150 items.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqrender/src/thread_choice.hpp"

namespace bench {

// The view of width x height at scale 1 whose rectangle holds the most
// items' projected points (the first such in row order, on a 32-pixel grid).
ScreenRect densest_view(const World& w, std::uint32_t width, std::uint32_t height);

// A world point at height z whose projection is the screen point (to
// within the projection's rounding).
WorldPoint world_point_at(painter::ScreenPoint at, std::int32_t z);

struct DrawnItems {
  std::size_t items = 0;
  std::uint64_t pixels = 0;  // of their sprites, clipped to the view's rows
};

// What a paint of the view at scale 1 draws, from the cache (warm after a
// paint of the view): the overdraw is the pixels over the view's area.
DrawnItems drawn_items(Painter& p, const WorldData& data, const SpriteSource& source,
                       const World& w, SpriteCache& cache, const ScreenRect& view);

// The window sizes the dense and crowded views are benchmarked at, as
// arguments w and h: 640 x 400, 1280 x 800, 1920 x 1200 and 2560 x 1600.
void window_sizes(benchmark::internal::Benchmark* b);

// Times the painter's work for the view: its visible items and their draw
// order, worked out anew each iteration (a paint keeps them while the view
// and its items stay as they are). Counts the items.
void time_view_order(benchmark::State& state, Painter& p, const WorldData& data, World& w,
                     const ScreenRect& view);

// The World a paint benchmark paints, with what it is drawn from.
struct PaintedWorld {
  const WorldData& data;
  SpriteSource source;
  World& world;
};

// Paints the window of the benchmark's size (arguments w and h) centred on
// the screen point at scale 1, the sprite cache warm: the cost per
// megapixel should stay about the same as the window grows past what the
// cache holds. A choice of thread counts, when given, is the painter's from
// the run before and is kept for the next, as the player keeps its painter
// from frame to frame. Counts the items drawn, the overdraw, the share of
// tiles drawn and the cost per megapixel.
void paint_window_size(benchmark::State& state, const PaintedWorld& m, painter::ScreenPoint centre,
                       ThreadChoice* threads = nullptr);

}  // namespace bench
