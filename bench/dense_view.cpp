#include "bench/dense_view.hpp"

#include <algorithm>
#include <vector>

#include "tqrender/src/paint.hpp"
#include "tqrender/src/visibility.hpp"

namespace bench {

namespace {

constexpr std::int64_t kCell = 32;

}  // namespace

ScreenRect densest_view(const World& w, std::uint32_t width, std::uint32_t height) {
  std::vector<painter::ScreenPoint> points;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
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
  const auto columns = static_cast<std::size_t>((max_x - min_x) / kCell + 1);
  const auto rows = static_cast<std::size_t>((max_y - min_y) / kCell + 1);
  // Summed counts: sums[(r + 1) * (columns + 1) + c + 1] counts the cells above and left.
  std::vector<std::int64_t> sums((rows + 1) * (columns + 1), 0);
  for (const painter::ScreenPoint& p : points) {
    const auto c = static_cast<std::size_t>((p.x - min_x) / kCell);
    const auto r = static_cast<std::size_t>((p.y - min_y) / kCell);
    ++sums[(r + 1) * (columns + 1) + c + 1];
  }
  for (std::size_t r = 1; r <= rows; ++r) {
    for (std::size_t c = 1; c <= columns; ++c) {
      sums[r * (columns + 1) + c] += sums[(r - 1) * (columns + 1) + c] +
                                     sums[r * (columns + 1) + c - 1] -
                                     sums[(r - 1) * (columns + 1) + c - 1];
    }
  }
  const auto across = std::min<std::size_t>(columns, (width + kCell - 1) / kCell);
  const auto down = std::min<std::size_t>(rows, (height + kCell - 1) / kCell);
  const auto at = [&](std::size_t r, std::size_t c) { return sums[r * (columns + 1) + c]; };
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

WorldPoint world_point_at(painter::ScreenPoint at, std::int32_t z) {
  // x - y = 4 sx and x + y = 8 (sy + z).
  const std::int64_t sum = 8 * (at.y + z);
  const std::int64_t difference = 4 * at.x;
  return {static_cast<std::int32_t>((sum + difference) / 2),
          static_cast<std::int32_t>((sum - difference) / 2), z};
}

DrawnItems drawn_items(Painter& p, const WorldData& data, const SpriteSource& source,
                       const World& w, SpriteCache& cache, const ScreenRect& view) {
  DrawnItems drawn;
  const auto items = painter::visible_items(p, data, w, view, {});
  drawn.items = items.size();
  for (const std::uint32_t i : items) {
    const Item& it = w.item(i);
    const SpriteRef sprite = sprite::cache_get(cache, source, it.stored.shape, it.stored.frame,
                                               (it.stored.flags & itemflag::kMirrored) != 0);
    if (!sprite) continue;
    const std::int64_t top = painter::item_point(w, i, 1).y - sprite->hotspot_y - view.y;
    const auto shown = [&](std::int64_t row) { return top + row >= 0 && top + row < view.h; };
    for (const OpaqueRun& r : sprite->runs) drawn.pixels += shown(r.row) ? r.end - r.first : 0;
    for (const PartialPixel& px : sprite->partials) drawn.pixels += shown(px.row) ? 1 : 0;
  }
  return drawn;
}

}  // namespace bench
