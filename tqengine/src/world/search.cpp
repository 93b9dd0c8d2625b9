/*
 * Finds the items in a rectangle or box and decides whether one item can reach another. The item
 * searches query the cell index, sort the record indices, cut repeats and turn them into item
 * numbers. The reach test samples a line between two items and looks for a solid item on its
 * points. Short lines look up one cell per point, while long ones work out which run of points
 * falls in each cell and item. Both ways must give the same answer, so their blocking tests have
 * to change together.
 */
#include "tqengine/src/world/search.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/order.hpp"

namespace search {

namespace {

__extension__ typedef __int128 Wide;

bool in_range(std::int64_t v, std::int64_t first, std::int64_t last) {
  return first <= v && v <= last;
}

// Guards the narrowing casts to a MapCell, which would otherwise name a wrong cell.
bool fits_cell(std::int64_t c) {
  return c >= std::numeric_limits<std::int32_t>::min() &&
         c <= std::numeric_limits<std::int32_t>::max();
}

// Both ends are included. Meeting only raises first and lowers last, so a span that is empty stays
// empty through further meets.
struct Span {
  std::int64_t first = 0;
  std::int64_t last = -1;

  bool empty() const { return first > last; }
  Span meet(const Span& o) const { return {std::max(first, o.first), std::min(last, o.last)}; }
};

// The points i of `within` whose coordinate on the axis lies in lo..hi. A
// line's coordinates change monotonically along it, so they form one span.
Span points_between(const SightLine& line, int axis, std::int64_t lo, std::int64_t hi,
                    Span within) {
  if (within.empty() || lo > hi) return {0, -1};
  auto at = [&](std::int64_t i) { return line.point(axis, i); };
  // Each end is a binary search, which needs the coordinate to be monotonic over the span. With
  // points 0 to 10 at coordinates 0 to 10, bounds 3..6 give first 3 and past 7, so 3..6. An axis
  // that stands still yields the whole span or an empty one.
  if (line.delta[axis] >= 0) {
    const std::int64_t first =
        search::first_true(within.first, within.last, [&](std::int64_t i) { return at(i) >= lo; });
    const std::int64_t past =
        search::first_true(within.first, within.last, [&](std::int64_t i) { return at(i) > hi; });
    return {first, past - 1};
  }
  const std::int64_t first =
      search::first_true(within.first, within.last, [&](std::int64_t i) { return at(i) <= hi; });
  const std::int64_t past =
      search::first_true(within.first, within.last, [&](std::int64_t i) { return at(i) < lo; });
  return {first, past - 1};
}

Span points_in_cell(const SightLine& line, MapCell c, Span within) {
  // A cell is 256 units a side, so cell 2 covers 512..767.
  const std::int64_t x = std::int64_t{c.x} * 256, y = std::int64_t{c.y} * 256;
  return points_between(line, 0, x, x + 255, within)
      .meet(points_between(line, 1, y, y + 255, within));
}

bool ignored(const SightLine& line, ItemNumber n) {
  return n == line.ignored[0] || n == line.ignored[1] || n == line.ignored[2];
}

bool may_block(const SightLine& line, std::uint32_t index) {
  const Item& it = line.world->item(index);
  return !it.removed && !it.off_map && !it.egg && it.solid &&
         !ignored(line, line.world->numbers()[index]);
}

// Whether an item of the cell blocks one of the points of `span`.
bool cell_blocks(const SightLine& line, std::span<const std::uint32_t> list, Span span) {
  line.world->walked += world::kCellWork * (1 + list.size());
  for (const std::uint32_t index : list) {
    if (!may_block(line, index)) continue;
    const Item& it = line.world->item(index);
    // The same test as solid_at_point in whole numbers: the open x and y sides become +1 and -1,
    // and the open top becomes z1 - 1. A footprint from 10 to 11 gives 11..10, which is empty, so
    // it never blocks.
    Span s = points_between(line, 0, std::int64_t{it.x0} + 1, std::int64_t{it.stored.x} - 1, span);
    s = s.meet(
        points_between(line, 1, std::int64_t{it.y0} + 1, std::int64_t{it.stored.y} - 1, span));
    s = s.meet(points_between(line, 2, it.stored.z, std::int64_t{it.z1} - 1, span));
    if (!s.empty()) return true;
  }
  return false;
}

// A long line (scripts may place items anywhere in the 32-bit range) is
// judged over the cells it crosses instead of over its points: the runs of
// points inside the dense grid, then each cell outside it.
bool long_line_blocked(const SightLine& line) {
  const CellIndex& cells = line.world->cells();
  const Span all{0, line.n};
  constexpr std::int64_t kGridEnd = std::int64_t{CellIndex::kSide} * 256 - 1;
  const Span grid =
      points_between(line, 0, 0, kGridEnd, all).meet(points_between(line, 1, 0, kGridEnd, all));
  for (std::int64_t i = grid.first; i <= grid.last;) {
    const MapCell c{static_cast<std::int32_t>(line.point(0, i) >> 8),
                    static_cast<std::int32_t>(line.point(1, i) >> 8)};
    // Point i lies in cell c, so the run holds at least i and the loop moves on. As the
    // coordinates are monotonic, the line doesn't come back to a cell it has left.
    const Span run = points_in_cell(line, c, {i, grid.last});
    if (cell_blocks(line, cells.at(c), run)) return true;
    i = run.last + 1;
  }
  bool blocked = false;
  cells.each_outside([&](MapCell c, std::span<const std::uint32_t> list) {
    // The callback has no way to stop the walk, so the flag spares the remaining cells the test.
    if (!blocked) blocked = cell_blocks(line, list, points_in_cell(line, c, all));
  });
  return blocked;
}

}  // namespace

namespace detail {

std::vector<MapCell> existing_cells(const CellIndex& cells, const CellRange& range) {
  std::vector<MapCell> out;
  const std::int64_t x0 = std::max<std::int64_t>(range.x_first, 0);
  const std::int64_t x1 = std::min<std::int64_t>(range.x_last, CellIndex::kSide - 1);
  const std::int64_t y0 = std::max<std::int64_t>(range.y_first, 0);
  const std::int64_t y1 = std::min<std::int64_t>(range.y_last, CellIndex::kSide - 1);
  for (std::int64_t cx = x0; cx <= x1; ++cx) {
    for (std::int64_t cy = y0; cy <= y1; ++cy) {
      const MapCell c{static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
      if (!cells.at(c).empty()) out.push_back(c);
    }
  }
  cells.each_outside([&](MapCell c, std::span<const std::uint32_t>) {
    if (in_range(c.x, range.x_first, range.x_last) && in_range(c.y, range.y_first, range.y_last))
      out.push_back(c);
  });
  // The cells outside the grid were appended after those inside, so sorting by x and then y
  // restores the walk order.
  std::sort(out.begin(), out.end(),
            [](MapCell a, MapCell b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return out;
}

}  // namespace detail

std::vector<ItemNumber> items_in_rect(const World& w, const WorldRect& rect) {
  const CellQuery query(w, rect, [&rect](std::uint32_t, const Item& item) {
    return world::footprint_in_square(item, rect);
  });
  std::vector<std::uint32_t> found = query.collect();
  // An item filed under several cells is collected once for each, so repeats go before the indices
  // become item numbers.
  unique_ascending(found, w.items().size());
  return numbers_of(w, found);
}

std::vector<ItemNumber> items_in_square(const World& w, std::int32_t x, std::int32_t y,
                                        std::int32_t r) {
  // Widened before adding: x 2147483647 with r 10 needs 2147483657, beyond 32 bits.
  const std::int64_t x64 = x, y64 = y, r64 = r;
  return items_in_rect(w, {x64 - r64, x64 + r64, y64 - r64, y64 + r64});
}

std::vector<ItemNumber> items_in_box(const World& w, const WorldBox& box) {
  const WorldRect rect = footprint_of(box);
  const CellQuery query(w, rect,
                        [&](std::uint32_t i, const Item&) { return world::meets_box(w, i, box); });
  std::vector<std::uint32_t> found = query.collect();
  unique_ascending(found, w.items().size());
  return numbers_of(w, found);
}

// Division truncates toward zero, so the steps stay monotonic and point n lands exactly on the
// end. From 10 with delta -3 and n 4 the points are 10, 10, 9, 8, 7. n must not be zero.
std::int64_t SightLine::point(int axis, std::int64_t i) const {
  // i * delta needs up to 66 bits on a line between the ends of the range.
  const Wide step = Wide{i} * delta[axis] / n;
  return start[axis] + static_cast<std::int64_t>(step);
}

bool solid_at_point(const SightLine& line, std::uint32_t index, std::int64_t px, std::int64_t py,
                    std::int64_t pz) {
  if (!may_block(line, index)) return false;
  const Item& it = line.world->item(index);
  // The sides are open, so a line running along an item's edge passes. The bottom counts and the
  // top doesn't: an item from z 0 to 20 blocks at 0 but not at 20.
  return it.x0 < px && px < it.stored.x && it.y0 < py && py < it.stored.y && it.stored.z <= pz &&
         pz < it.z1;
}

bool cell_step(const SightLine& line, std::int64_t i) {
  const std::int64_t px = line.point(0, i), py = line.point(1, i), pz = line.point(2, i);
  // The shift rounds down, so -1 falls in cell -1 and not in cell 0.
  const std::int64_t cx = px >> 8, cy = py >> 8;
  if (!fits_cell(cx) || !fits_cell(cy)) return false;
  const auto list =
      line.world->cells().at({static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)});
  line.world->walked += world::kCellWork * (1 + list.size());
  return std::any_of(list.begin(), list.end(),
                     [&](std::uint32_t index) { return solid_at_point(line, index, px, py, pz); });
}

bool line_blocked(const SightLine& line, std::int64_t point_limit) {
  // A line has n + 1 points, so with the default limit n 65535 is still walked point by point and
  // n 65536 goes by cells.
  if (line.n >= point_limit) return long_line_blocked(line);
  for (std::int64_t i = 0; i <= line.n; ++i) {
    if (cell_step(line, i)) return true;
  }
  return false;
}

}  // namespace search

namespace world {

namespace {

search::SightLine line_between(const World& w, const std::int64_t (&from)[3],
                               const std::int64_t (&to)[3], const ItemNumber (&ignore)[3]) {
  search::SightLine line;
  line.world = &w;
  std::int64_t longest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    line.start[axis] = from[axis];
    line.delta[axis] = to[axis] - from[axis];
    longest = std::max<std::int64_t>(longest, std::llabs(line.delta[axis]));
  }
  // Taking the longest axis as n keeps each step to at most one unit on every axis. The floor of 1
  // keeps point() from dividing by zero when both ends coincide.
  line.n = longest <= 1 ? 1 : longest;
  std::copy(std::begin(ignore), std::end(ignore), line.ignored);
  return line;
}

// Closed boxes that meet with a face of one lying on the opposite face of
// the other.
bool share_a_face(const WorldBox& a, const WorldBox& b) {
  const bool meet =
      a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1 && a.z0 <= b.z1 && b.z0 <= a.z1;
  const bool face =
      a.x0 == b.x1 || b.x0 == a.x1 || a.y0 == b.y1 || b.y0 == a.y1 || a.z0 == b.z1 || b.z0 == a.z1;
  return meet && face;
}

// Compares the gap on x and y separately and ignores z; overlap makes a gap negative. Boxes at x
// 0..10 and 15..20 have a gap of 5, too far for range 4.
bool farther_than(const WorldBox& a, const WorldBox& b, std::int64_t range) {
  const std::int64_t gaps[] = {std::int64_t{b.y0} - a.y1, std::int64_t{b.x0} - a.x1,
                               std::int64_t{a.x0} - b.x1, std::int64_t{a.y0} - b.y1};
  return std::any_of(std::begin(gaps), std::end(gaps),
                     [range](std::int64_t g) { return g > range; });
}

}  // namespace

bool can_reach(const World& w, ItemNumber a, ItemNumber b, std::int32_t range) {
  const ItemNumber b_root = outermost_container(w, b);
  const auto box_a = box_in_world(w, a);
  const auto box_b = box_in_world(w, b_root);
  if (!box_a || !box_b) return false;
  const WorldBox& A = *box_a;
  const WorldBox& B = *box_b;
  // Touching boxes succeed before the range and the sight lines are looked at.
  if (share_a_face(A, B)) return true;
  if (farther_than(A, B, range)) return false;
  // Without these the line could be blocked at its ends by the very items it joins.
  const ItemNumber ignore[3] = {a, outermost_container(w, a), b_root};

  // First between the reference corners...
  std::int64_t zs = A.z0, ze = A.z0 < B.z1 ? A.z0 : B.z0;
  // The line runs level at A's bottom if that is below B's top, otherwise it drops to B's bottom.
  // When B's bottom lies strictly inside A's height, both ends use it: A 0..20 and B 10..15 give a
  // level line at 10.
  if (A.z0 < B.z0 && B.z0 < A.z1) zs = ze = B.z0;
  if (!search::line_blocked(line_between(w, {A.x1, A.y1, zs}, {B.x1, B.y1, ze}, ignore)))
    return true;

  // ...then between the centres, from near the top of a tall reacher.
  auto size = [](std::int32_t lo, std::int32_t hi) { return std::int64_t{hi} - lo; };
  const std::int64_t height_a = size(A.z0, A.z1);
  // Height 16 gives no lift, 17 gives 9 and 60 gives 52.
  const std::int64_t lift = height_a >= 17 ? height_a - 8 : 0;
  const std::int64_t from[3] = {A.x1 - size(A.x0, A.x1) / 2, A.y1 - size(A.y0, A.y1) / 2,
                                A.z0 + lift};
  const std::int64_t to[3] = {B.x1 - size(B.x0, B.x1) / 2, B.y1 - size(B.y0, B.y1) / 2,
                              B.z0 + size(B.z0, B.z1) / 2};
  // One clear line is enough, so this result stands only because the corner line was blocked.
  return !search::line_blocked(line_between(w, from, to, ignore));
}

}  // namespace world
