/*
 * Finds where a map's items crowd most on screen, turns screen points back into world points, and
 * measures the ordering and painting of a view. The search works on projected item positions
 * alone, while the counts and timings go through a Painter whose rects must match the view. Setup
 * and warming are kept ahead of the timed loops, and the counters are worked out after them.
 */
#include "bench/dense_view.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/visibility.hpp"

namespace bench {

namespace {

// Screen pixels a side of a counting cell. Windows are tried only at whole cells from the smallest
// projected point, so the result is the densest to within a cell, not to the pixel.
constexpr std::int64_t kCell = 32;

}  // namespace

// Counts projected points per cell, turns the counts into running sums, then slides the window
// over the grid at four lookups a position. A world with no items lying in it gives a window at
// the origin.
ScreenRect densest_view(const World& w, std::uint32_t width, std::uint32_t height) {
  std::vector<painter::ScreenPoint> points;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    // Held items are left out along with removed ones: only an item lying in the world itself
    // counts towards the crowd.
    if (!it.removed && it.holder.kind == holder::kWorld)
      points.push_back(painter::project(it.stored));
  }
  if (points.empty())
    return {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  std::int64_t min_x = points[0].x, min_y = points[0].y, max_x = min_x, max_y = min_y;
  for (const painter::ScreenPoint& p : points) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  // The + 1 makes room for the point at the maximum: a spread of 64 pixels needs cells 0, 1 and 2,
  // hence 3 columns.
  const auto columns = static_cast<std::size_t>((max_x - min_x) / kCell + 1);
  const auto rows = static_cast<std::size_t>((max_y - min_y) / kCell + 1);
  // Summed counts: sums[(r + 1) * (columns + 1) + c + 1] counts the cells above and left.
  std::vector<std::int64_t> sums((rows + 1) * (columns + 1), 0);
  for (const painter::ScreenPoint& p : points) {
    const auto c = static_cast<std::size_t>((p.x - min_x) / kCell);
    const auto r = static_cast<std::size_t>((p.y - min_y) / kCell);
    ++sums[(r + 1) * (columns + 1) + c + 1];
  }
  // Done in place, so the order matters: the entries above and to the left must already be full
  // sums. The area both share is added twice and so taken off once. Row 0 and column 0 stay zero
  // as a border.
  for (std::size_t r = 1; r <= rows; ++r) {
    for (std::size_t c = 1; c <= columns; ++c) {
      sums[r * (columns + 1) + c] += sums[(r - 1) * (columns + 1) + c] +
                                     sums[r * (columns + 1) + c - 1] -
                                     sums[(r - 1) * (columns + 1) + c - 1];
    }
  }
  // Rounded up to whole cells, so 1280 x 800 becomes 40 x 25 and a width of 1300 becomes 41.
  // Capping at the grid size leaves at least one position to try when the map is smaller than the
  // window.
  const auto across = std::min<std::size_t>(columns, (width + kCell - 1) / kCell);
  const auto down = std::min<std::size_t>(rows, (height + kCell - 1) / kCell);
  const auto at = [&](std::size_t r, std::size_t c) { return sums[r * (columns + 1) + c]; };
  // Below any possible count, so the first position is always taken; after that only a strictly
  // larger count wins, and ties keep the topmost, then leftmost, window.
  std::int64_t best = -1;
  std::size_t best_r = 0, best_c = 0;
  for (std::size_t r = 0; r + down <= rows; ++r) {
    for (std::size_t c = 0; c + across <= columns; ++c) {
      const std::int64_t n =
          at(r + down, c + across) - at(r, c + across) - at(r + down, c) + at(r, c);
      if (n > best) {
        best = n;
        best_r = r;
        best_c = c;
      }
    }
  }
  return {static_cast<std::int32_t>(min_x + static_cast<std::int64_t>(best_c) * kCell),
          static_cast<std::int32_t>(min_y + static_cast<std::int64_t>(best_r) * kCell),
          static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

// Solves the projection for a given height. Screen point (100, 50) at z 0 gives a sum of 400 and a
// difference of 400, so x = 400 and y = 0. Both terms are multiples of 4, so the halving is exact.
WorldPoint world_point_at(painter::ScreenPoint at, std::int32_t z) {
  // x - y = 4 sx and x + y = 8 (sy + z).
  const std::int64_t sum = 8 * (at.y + z);
  const std::int64_t difference = 4 * at.x;
  return {static_cast<std::int32_t>((sum + difference) / 2),
          static_cast<std::int32_t>((sum - difference) / 2), z};
}

// Does not refresh the painter's rects itself, so a caller runs painter::update_rects or a paint
// of the same view first. Pixels covered by several sprites count once for each, which is what
// makes the total a measure of overdraw.
DrawnItems drawn_items(Painter& p, const WorldData& data, const SpriteSource& source,
                       const World& w, SpriteCache& cache, const ScreenRect& view) {
  DrawnItems drawn;
  const auto items = painter::visible_items(p, data, w, view, {});
  drawn.items = items.size();
  for (const std::uint32_t i : items) {
    const Item& it = w.item(i);
    const SpriteRef sprite = sprite::cache_get(cache, source, it.stored.shape, it.stored.frame,
                                               (it.stored.flags & itemflag::kMirrored) != 0);
    // An item without a sprite still counts in items but adds no pixels.
    if (!sprite) continue;
    // The sprite's first row relative to the view: an item point at y 300 with hotspot 40 in a
    // view starting at 200 gives 60. Rows that land above or below the view are not counted.
    const std::int64_t top = painter::item_point(w, i, 1).y - sprite->hotspot_y - view.y;
    const auto shown = [&](std::int64_t row) { return top + row >= 0 && top + row < view.h; };
    for (const OpaqueRun& r : sprite->runs) drawn.pixels += shown(r.row) ? r.end - r.first : 0;
    for (const PartialPixel& px : sprite->partials) drawn.pixels += shown(px.row) ? 1 : 0;
  }
  return drawn;
}

// Width comes first, then height: paint_window_size reads them back as range(0) and range(1).
void window_sizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 400})->Args({1280, 800})->Args({1920, 1200})->Args({2560, 1600});
  b->ArgNames({"w", "h"});
}

void time_view_order(benchmark::State& state, Painter& p, const WorldData& data, World& w,
                     const ScreenRect& view) {
  // Brought up to date once, outside the timing, as neither the view nor the items change between
  // iterations. The two vectors are likewise reused rather than made anew each time.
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

// When given, threads is both input and output: the painter starts from that choice and its final
// state is written back, so a caller can carry it into the next run.
void paint_window_size(benchmark::State& state, const PaintedWorld& m, painter::ScreenPoint centre,
                       ThreadChoice* threads) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  Bytes pixels(std::size_t{width} * height * 4);
  Canvas canvas = *canvas::make(pixels, width, height);
  // Kept between frames, as the player keeps it: each paint clears only
  // the tiles the one before drew.
  DrawnTiles drawn;
  canvas.drawn = &drawn;
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, 1, Scaler::nearest());
  Painter p = painter::make();
  if (threads != nullptr) p.threads = *threads;
  const std::int32_t x = centre.x - static_cast<std::int32_t>(width / 2);
  const std::int32_t y = centre.y - static_cast<std::int32_t>(height / 2);
  // An untimed first paint fills the sprite cache and the drawn tiles, so that the loop measures
  // repeated frames and not the first one.
  painter::paint(p, m.data, m.source, m.world, cache, x, y, canvas, {});
  for (auto _ : state) {
    painter::paint(p, m.data, m.source, m.world, cache, x, y, canvas, {});
    benchmark::DoNotOptimize(pixels.data());
  }
  if (threads != nullptr) *threads = p.threads;
  const double megapixels = static_cast<double>(width) * height / 1e6;
  // Counted after the loop with the same painter, cache and view, so it adds nothing to the
  // measured time.
  const bench::DrawnItems shown = bench::drawn_items(
      p, m.data, m.source, m.world, cache,
      {x, y, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
  // The share of the canvas's tiles a paint draws into, which the next one
  // clears again.
  state.counters["tiles_drawn"] =
      static_cast<double>(std::count(drawn.marks.begin(), drawn.marks.end(), std::uint8_t{1})) /
      static_cast<double>(std::max<std::size_t>(drawn.marks.size(), 1));
  state.counters["megapixels"] = megapixels;
  state.counters["items"] = static_cast<double>(shown.items);
  // Sprite pixels drawn (opaque and blended) per canvas pixel: the overdraw,
  // which must not grow with the window for the sizes to compare fairly.
  state.counters["overdraw"] = static_cast<double>(shown.pixels) / (megapixels * 1e6);
  // Seconds per iteration divided by megapixels: shown as microseconds.
  state.counters["us_per_MP"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * megapixels / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace bench
