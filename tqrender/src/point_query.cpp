/*
 * Finds the items under a point by running the painter on a view one pixel wide and high. The
 * rectangles are brought up to date before the visible items are looked for; these are put in draw
 * order, and that order is walked backwards so that hits come out topmost first. A query is not
 * read-only: it takes the World's changed list and updates the Painter.
 */
#include "tqrender/src/point_query.hpp"

#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/visibility.hpp"

namespace painter {

std::vector<ItemNumber> items_at(Painter& p, const WorldData& data, const ShapeArchive& shapes,
                                 World& w, std::int32_t x, std::int32_t y, bool pixel_test,
                                 const PaintOptions& options) {
  const ScreenRect view{x, y, 1, 1};
  update_rects(p, data, w, view);
  const std::vector<std::uint32_t> order =
      draw_order(p, data, w, visible_items(p, data, w, view, options));
  return collect_hits(shapes, w, order, x, y, pixel_test);
}

std::optional<ItemNumber> item_at(Painter& p, const WorldData& data, const ShapeArchive& shapes,
                                  World& w, std::int32_t x, std::int32_t y,
                                  const PaintOptions& options) {
  const std::vector<ItemNumber> hits = items_at(p, data, shapes, w, x, y, true, options);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

bool pixel_hit(const ShapeArchive& shapes, const World& w, std::uint32_t index, std::int32_t x,
               std::int32_t y, bool pixel_test) {
  if (!pixel_test) return true;
  const StoredItem& s = w.item(index).stored;
  const std::optional<Frame> frame = shape::frame_planes(shapes, s.shape, s.frame);
  if (!frame) return false;
  const ScreenPoint point = project(s);
  // Undoes the placing of the frame's box: with x_offset 10 and width 30, columns 0 to 29 lie at d
  // -10 to 19, or mirrored at d 10 down to -19.
  const std::int64_t d = std::int64_t{x} - point.x;
  const bool mirrored = (s.flags & itemflag::kMirrored) != 0;
  const std::int64_t column = (mirrored ? -d : d) + frame->x_offset;
  const std::int64_t row = std::int64_t{y} - point.y + frame->y_offset;
  // Tested before the cast, which would turn a negative place into a huge one. An animated item's
  // rectangle spans all its frames, so a point inside it can still miss this one.
  if (column < 0 || row < 0 || column >= frame->width || row >= frame->height) return false;
  const std::uint64_t at =
      static_cast<std::uint64_t>(row) * frame->width + static_cast<std::uint64_t>(column);
  return at < frame->mask.size() && frame->mask[at] != 0;
}

std::vector<ItemNumber> collect_hits(const ShapeArchive& shapes, const World& w,
                                     const std::vector<std::uint32_t>& order, std::int32_t x,
                                     std::int32_t y, bool pixel_test) {
  std::vector<ItemNumber> hits;
  for (auto i = order.rbegin(); i != order.rend(); ++i) {
    if (pixel_hit(shapes, w, *i, x, y, pixel_test)) hits.push_back(w.numbers()[*i]);
  }
  return hits;
}

}  // namespace painter
