#pragma once
// Spatial searches: every question about which items lie in a place walks the
// World's cell index the same way. Cells are taken column by column (x
// ascending, then y ascending within a column), a cell's records in filing
// order; an item listed in several cells is met once for each, and callers
// that want each item once sort and cut repeats afterwards.
//
// Bounds may come from scripts, so rectangles are held in 64 bits (no
// overflow at the ends of the 32-bit range) and a rectangle wider than the
// map visits only the cells that exist, in the same order.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tqengine/src/world/order.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"

namespace search {

// World units, both ends included.
struct WorldRect {
  std::int64_t x_lo = 0;
  std::int64_t x_hi = 0;
  std::int64_t y_lo = 0;
  std::int64_t y_hi = 0;
};

// Cells of a rectangle, both ends included; empty when a first lies after
// its last.
struct CellRange {
  std::int64_t x_first = 0;
  std::int64_t x_last = -1;
  std::int64_t y_first = 0;
  std::int64_t y_last = -1;

  bool empty() const { return x_first > x_last || y_first > y_last; }
  bool operator==(const CellRange&) const = default;
};

// The footprint of a box.
inline WorldRect footprint_of(const WorldBox& b) { return {b.x0, b.x1, b.y0, b.y1}; }

// The first i of lo..hi for which `holds` is true, given that it is false up
// to some point and true from there on; hi + 1 when it never holds.
template <class Holds>
std::int64_t first_true(std::int64_t lo, std::int64_t hi, Holds holds) {
  std::int64_t a = lo, b = hi + 1;
  while (a < b) {
    const std::int64_t mid = a + (b - a) / 2;
    if (holds(mid)) {
      b = mid;
    } else {
      a = mid + 1;
    }
  }
  return a;
}

inline CellRange cells_of(const WorldRect& r) {
  return {r.x_lo >> 8, r.x_hi >> 8, r.y_lo >> 8, r.y_hi >> 8};
}

namespace detail {

// Rectangles of at most this many cells are walked cell by cell; larger ones
// visit only the cells that hold lists.
constexpr std::int64_t kDirectWalkCells = std::int64_t{CellIndex::kSide} * CellIndex::kSide;

// The cells of the range that exist, in walk order.
std::vector<MapCell> existing_cells(const CellIndex& cells, const CellRange& range);

// Calls visit(cell) for each cell of the range in walk order until it
// returns false; answers whether the walk was stopped.
template <class Visit>
bool walk_cells(const CellIndex& cells, const CellRange& range, Visit visit) {
  if (range.empty()) return false;
  const std::int64_t width = range.x_last - range.x_first + 1;
  const std::int64_t height = range.y_last - range.y_first + 1;
  if (width <= kDirectWalkCells && height <= kDirectWalkCells / width) {
    for (std::int64_t cx = range.x_first; cx <= range.x_last; ++cx) {
      for (std::int64_t cy = range.y_first; cy <= range.y_last; ++cy) {
        if (!visit(MapCell{static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)}))
          return true;
      }
    }
    return false;
  }
  for (const MapCell c : existing_cells(cells, range)) {
    if (!visit(c)) return true;
  }
  return false;
}

}  // namespace detail

// A search in progress over one World: the cells under a rectangle and a
// predicate over (record index, item). Nothing may change the World while a
// query is alive.
template <class Pred>
class CellQuery {
 public:
  CellQuery(const World& w, const WorldRect& rect, Pred pred)
      : w_(w), range_(cells_of(rect)), pred_(pred) {}

  // Applies f(index) to every yielded index in walk order; f returns false
  // to stop.
  template <class F>
  bool each(F f) const {
    const CellIndex& cells = w_.cells();
    const std::vector<Item>& items = w_.items();
    std::uint64_t looked = 0;
    const bool stopped = detail::walk_cells(cells, range_, [&](MapCell c) {
      ++looked;
      for (const std::uint32_t i : cells.at(c)) {
        ++looked;
        if (pred_(i, items[i]) && !f(i)) return false;
      }
      return true;
    });
    w_.walked += world::kCellWork * looked;
    return stopped;
  }
  // Every yielded index, in walk order, repeats kept.
  std::vector<std::uint32_t> collect() const {
    std::vector<std::uint32_t> out;
    each([&](std::uint32_t i) {
      out.push_back(i);
      return true;
    });
    return out;
  }
  std::optional<std::uint32_t> first() const {
    std::optional<std::uint32_t> found;
    each([&](std::uint32_t i) {
      found = i;
      return false;
    });
    return found;
  }
  bool any() const { return first().has_value(); }

 private:
  const World& w_;
  CellRange range_;
  Pred pred_;
};

// Live, on-map items whose footprint meets the square x - r .. x + r by
// y - r .. y + r (edges count), in record order.
std::vector<ItemNumber> items_in_square(const World& w, std::int32_t x, std::int32_t y,
                                        std::int32_t r);
// The same for any rectangle.
std::vector<ItemNumber> items_in_rect(const World& w, const WorldRect& rect);

// Items whose box overlaps the box strictly (world::meets_box), in record order.
std::vector<ItemNumber> items_in_box(const World& w, const WorldBox& box);

// A sight line of the reach test: n + 1 points from start toward start + d,
// and the three items that never block it.
struct SightLine {
  const World* world = nullptr;
  std::int64_t start[3] = {0, 0, 0};
  std::int64_t delta[3] = {0, 0, 0};
  std::int64_t n = 1;
  ItemNumber ignored[3] = {0, 0, 0};

  std::int64_t point(int axis, std::int64_t i) const;
};

// Whether a solid item stands at point i of the line.
bool cell_step(const SightLine& line, std::int64_t i);
// Whether the item blocks the point (px, py, pz) of the line.
bool solid_at_point(const SightLine& line, std::uint32_t index, std::int64_t px, std::int64_t py,
                    std::int64_t pz);
// Whether any point of the line is blocked. Lines of more points than
// `point_limit` are judged cell by cell instead of point by point, with the
// same answer.
bool line_blocked(const SightLine& line, std::int64_t point_limit = std::int64_t{1} << 16);

}  // namespace search

namespace world {

// The square test of the square search: not removed, not off the map, and
// the footprint meets the rectangle with both ends counted.
inline bool footprint_in_square(const Item& item, const search::WorldRect& r) {
  return !item.removed && !item.off_map && item.x0 <= r.x_hi && r.x_lo <= item.stored.x &&
         item.y0 <= r.y_hi && r.y_lo <= item.stored.y;
}

// Whether item a can reach item b within the range, along clear sight lines.
bool can_reach(const World& w, ItemNumber a, ItemNumber b, std::int32_t range);

}  // namespace world
