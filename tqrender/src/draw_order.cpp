/*
 * Turns a list of World items into the order they are painted in. order_into gathers a rectangle
 * and a SortEntry for each list position, search_order files the positions under 64-pixel squares,
 * and the depth-first search then asks collect_behind which unvisited positions must come out
 * before the current one. draws_before settles each pair, first by the boxes and then by a cascade
 * whose steps run in a fixed order. The passes share PaintScratch: the search shrinks the filed
 * squares as it goes, so they are filed anew for each search.
 */
#include "tqrender/src/draw_order.hpp"

#include <algorithm>
#include <utility>

namespace painter {

namespace {

using I64 = std::int64_t;

constexpr I64 kCellSize = 64;

std::int32_t narrow(I64 v) { return static_cast<std::int32_t>(v); }

// Whether both have no depth (y = y0) or no width.
bool thin_y(const SortEntry& e) { return e.y == e.y0; }
bool thin_x(const SortEntry& e) { return e.x == e.x0; }

// Steps 4 and 5 of the pairwise test along one axis: 1 true, 0 false, -1 go on.
int extent_step(I64 a_far, I64 a_near, bool a_thin, I64 b_far, I64 b_near, bool b_thin) {
  // Two thin extents are single coordinates, compared by 32-unit cell: 40 against 70 is cell 1
  // against 2 and gives 1, while 40 against 60 share cell 1 and go on.
  if (a_thin && b_thin) {
    if (a_far / 32 != b_far / 32) return a_far < b_far ? 1 : 0;
    return -1;
  }
  // Extents that only touch count as apart: 0 to 64 against 64 to 128 gives 1.
  if (a_near <= b_far) return 1;
  if (a_far >= b_near) return 0;
  return -1;
}

// Steps 7 and 8: the 32-unit cells of the two extents, when exactly one is thin.
int cell_step(I64 a_far, I64 a_near, bool a_thin, I64 b_far, I64 b_near, bool b_thin) {
  if (a_thin == b_thin) return -1;
  if (a_near / 32 <= b_far / 32) return 1;
  if (a_far / 32 >= b_near / 32) return 0;
  // The thin extent lies strictly inside the other's cells, so the middle cells decide. Thin at 40
  // against 0 to 128 compares cell 1 with (4 + 0) / 2 = 2 and gives 1; thin at 70 is cell 2 as
  // well and goes on.
  const I64 ma = (a_near / 32 + a_far / 32) / 2;
  const I64 mb = (b_near / 32 + b_far / 32) / 2;
  if (ma != mb) return ma < mb ? 1 : 0;
  return -1;
}

// Step 2: the screen areas of the two boxes can overlap at all.
bool screen_overlap(const SortEntry& a, const SortEntry& b) {
  if (!(b.right_x > a.left_x && b.left_x < a.right_x)) return false;
  // Box edges run two across for one down on the screen, so dy counts double. b's far top corner
  // must lie above a's near bottom corner by more than half their sideways distance: with dx = 10,
  // dy = -6 passes and dy = -5 fails. The second pair of tests asks the reverse of the opposite
  // corners.
  I64 dx = I64{b.far_x} - a.near_x;
  I64 dy = I64{b.far_top_y} - a.near_bottom_y;
  if (!(dx + 2 * dy < 0 && 2 * dy - dx < 0)) return false;
  dx = I64{b.near_x} - a.far_x;
  dy = I64{b.near_bottom_y} - a.far_top_y;
  return dx - 2 * dy < 0 && dx + 2 * dy >= 1;
}

// Step 9, taken when either item is flat: 1 true, 0 false, -1 go on.
int flat_step(const SortEntry& a, const SortEntry& b) {
  if (!a.flat && !b.flat) return -1;
  // The lower item goes first, then the flat one before the one with height. Of two flat items on
  // one level, flag11 and animated send an item later, while flag8, flag1, flag4 and big_square
  // send it earlier.
  if (a.z != b.z) return a.z < b.z ? 1 : 0;
  if (a.flat != b.flat) return a.flat;
  if (a.flag11 != b.flag11) return a.flag11 ? 0 : 1;
  if (a.animated != b.animated) return a.animated ? 0 : 1;
  if (a.flag8 != b.flag8) return a.flag8 ? 1 : 0;
  if (a.flag1 != b.flag1) return a.flag1 ? 1 : 0;
  if (a.flag4 != b.flag4) return a.flag4 ? 1 : 0;
  if (a.big_square != b.big_square) return a.big_square ? 1 : 0;
  return -1;
}

// Steps 14 and 15: what the screen and the positions say when nothing else did.
bool last_resort(const SortEntry& a, const SortEntry& b) {
  // The screen position is skipped for two boxes that both have width and depth, and for two
  // without depth on the same y. Otherwise the item farther right goes first.
  const bool screen =
      thin_y(a) ? (!thin_y(b) || a.y != b.y) : (thin_y(b) || thin_x(a) || thin_x(b));
  if (screen) {
    if (a.left_x != b.left_x) return a.left_x > b.left_x;
    if (a.near_bottom_y != b.near_bottom_y) return a.near_bottom_y < b.near_bottom_y;
  }
  const I64 sa = I64{a.x} + a.y;
  const I64 sb = I64{b.x} + b.y;
  if (sa != sb) return sa < sb;
  const I64 fa = I64{a.x0} + a.y0;
  const I64 fb = I64{b.x0} + b.y0;
  if (fa != fb) return fa < fb;
  if (a.y != b.y) return a.y < b.y;
  if (a.x != b.x) return a.x < b.x;
  // Shape and frame only separate items in the same place. Entries equal in every field compared
  // here give false both ways, so neither has to precede the other.
  if (a.shape != b.shape) return a.shape < b.shape;
  return a.frame < b.frame;
}

// Steps 3 to 8; -1 when none decides.
int extent_steps(const SortEntry& a, const SortEntry& b) {
  // Two flat items on one level would each pass a.top <= b.z, whichever came first, so they are
  // compared by z alone and go on when level.
  if (a.flat && b.flat) {
    if (a.z != b.z) return a.z < b.z ? 1 : 0;
  } else {
    if (a.top <= b.z) return 1;
    if (a.z >= b.top) return 0;
  }
  int r = extent_step(a.y0, a.y, thin_y(a), b.y0, b.y, thin_y(b));
  if (r >= 0) return r;
  r = extent_step(a.x0, a.x, thin_x(a), b.x0, b.x, thin_x(b));
  if (r >= 0) return r;
  // Up to 8 units of overlap in height are forgiven: a from 0 to 20 goes before b from 14 to 40,
  // as 12 <= 14 and 0 < 32. Low items such as two from 0 to 4 pass neither test and go on.
  if (I64{a.top} - 8 <= b.z && a.z < I64{b.top} - 8) return 1;
  if (I64{a.top} - 8 > b.z && a.z >= I64{b.top} - 8) return 0;
  r = cell_step(a.y0, a.y, thin_y(a), b.y0, b.y, thin_y(b));
  if (r >= 0) return r;
  return cell_step(a.x0, a.x, thin_x(a), b.x0, b.x, thin_x(b));
}

// The most 64-pixel squares laid flat for the search, against its
// positions: rectangles farther apart than that are filed in a map.
std::uint64_t flat_limit(std::size_t positions) { return 8 * std::uint64_t{positions} + 4096; }

// The squares of the flat table: those every rectangle's span lies in.
struct FlatGrid {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t rows = 0;  // squares a column
  std::uint64_t squares = 0;

  // Squares of one column are adjacent. The square must lie within the grid, as nothing is checked
  // here: with x0 = -1, y0 = 0 and 3 rows, square (1, 2) is at 2 * 3 + 2 = 8.
  std::size_t at(std::int64_t x, std::int64_t y) const {
    return static_cast<std::size_t>((x - x0) * rows + (y - y0));
  }
};

FlatGrid flat_grid(const std::vector<ScreenRect>& rects) {
  if (rects.empty()) return {};
  GridSpan all = grid_span(rects[0], kCellSize);
  for (const ScreenRect& r : rects) {
    const GridSpan g = grid_span(r, kCellSize);
    all = {std::min(all.x0, g.x0), std::max(all.x1, g.x1), std::min(all.y0, g.y0),
           std::max(all.y1, g.y1)};
  }
  // Spans include both their ends, hence the + 1.
  const auto columns = static_cast<std::uint64_t>(all.x1 - all.x0 + 1);
  const auto rows = static_cast<std::uint64_t>(all.y1 - all.y0 + 1);
  return {all.x0, all.y0, static_cast<std::int64_t>(rows), columns * rows};
}

// Files every position under each square its rectangle touches, ascending
// within a square: counted, then placed.
void file_flat(PaintScratch& s, const FlatGrid& g, const std::vector<ScreenRect>& rects) {
  s.cell_starts.assign(g.squares + 1, 0);
  for (const ScreenRect& r : rects) {
    const GridSpan span = grid_span(r, kCellSize);
    for (std::int64_t x = span.x0; x <= span.x1; ++x) {
      for (std::int64_t y = span.y0; y <= span.y1; ++y) ++s.cell_starts[g.at(x, y) + 1];
    }
  }
  // Each count was stored one place late, so the running sum leaves square k's start at k and its
  // end at k + 1: counts 2, 0, 3 become 0, 2, 2, 5.
  for (std::size_t k = 1; k < s.cell_starts.size(); ++k) s.cell_starts[k] += s.cell_starts[k - 1];
  s.cell_fill.assign(s.cell_starts.begin(), s.cell_starts.end() - 1);
  s.cell_items.resize(s.cell_starts.back());
  for (std::uint32_t k = 0; k < rects.size(); ++k) {
    const GridSpan span = grid_span(rects[k], kCellSize);
    for (std::int64_t x = span.x0; x <= span.x1; ++x) {
      for (std::int64_t y = span.y0; y <= span.y1; ++y) s.cell_items[s.cell_fill[g.at(x, y)]++] = k;
    }
  }
}

struct Search {
  const std::vector<ScreenRect>& rects;  // by list position
  const std::vector<SortEntry>& entries;
  PaintScratch& scratch;  // the squares' positions, the states, the candidates
  const FlatGrid& grid;
  // When false, the squares are in the scratch's cells map and the grid is not used.
  bool flat = true;
};

// The cheap tests come first, so the pairwise cascade runs only for unvisited positions whose
// rectangles overlap. The argument order matters: q is the one that would be drawn before p.
bool behind_candidate(const Search& s, std::uint32_t p, std::uint32_t q) {
  return q != p && s.scratch.state[q] == 0 && overlaps(s.rects[q], s.rects[p]) &&
         draws_before(s.entries[q], s.entries[p]);
}

// Tests the positions [first, end) of one square for p and returns the
// square's new end: a position the search has reached is never a candidate
// again, so it is dropped from the square (the last one takes its place;
// the candidates are sorted after). In a crowded view most of a square has
// been reached by the time the search comes to its later items.
std::uint32_t* consider_square(Search& s, std::uint32_t p, std::uint32_t* first,
                               std::uint32_t* end) {
  while (first != end) {
    const std::uint32_t q = *first;
    if (s.scratch.state[q] != 0) {
      *first = *--end;
      // first stays put, because the position just moved in has not been tested yet. Dropping is
      // final, which holds since the search never sets a state back to 0 while it runs.
      continue;
    }
    if (behind_candidate(s, p, q)) s.scratch.behind.push_back(q);
    ++first;
  }
  return end;
}

// The positions to be drawn before p, ascending, each once.
void collect_behind(Search& s, std::uint32_t p) {
  std::vector<std::uint32_t>& behind = s.scratch.behind;
  behind.clear();
  const GridSpan span = grid_span(s.rects[p], kCellSize);
  for (std::int64_t x = span.x0; x <= span.x1; ++x) {
    for (std::int64_t y = span.y0; y <= span.y1; ++y) {
      if (s.flat) {
        // After the filing, cell_fill[k] is where square k's positions end.
        const std::size_t k = s.grid.at(x, y);
        std::uint32_t* items = s.scratch.cell_items.data();
        std::uint32_t* end = items + s.scratch.cell_fill[k];
        // The shorter end is stored, so later visits to this square skip what was dropped.
        s.scratch.cell_fill[k] = static_cast<std::uint32_t>(
            consider_square(s, p, items + s.scratch.cell_starts[k], end) - items);
        continue;
      }
      const auto found =
          s.scratch.cells.find(GridKey{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
      if (found == s.scratch.cells.end()) continue;
      std::vector<std::uint32_t>& square = found->second;
      std::uint32_t* first = square.data();
      square.resize(
          static_cast<std::size_t>(consider_square(s, p, first, first + square.size()) - first));
    }
  }
  // A rectangle sharing several squares with p is found once in each, and the dropping above
  // disturbs the order within a square. unique removes only adjacent repeats, so the sort must
  // come first.
  std::sort(behind.begin(), behind.end());
  behind.erase(std::unique(behind.begin(), behind.end()), behind.end());
}

}  // namespace

SortEntry sort_entry(const WorldData& data, const World& w, std::uint32_t index) {
  const Item& it = w.item(index);
  const I64 x = it.stored.x;
  const I64 y = it.stored.y;
  const I64 z = it.stored.z;
  const I64 x0 = it.x0;
  const I64 y0 = it.y0;
  const I64 top = it.z1;
  SortEntry e;
  // The shift rounds down while the / 4 below rounds toward zero: -5 gives -2 here and -1 there.
  e.qx = it.stored.x >> 2;
  e.qy = it.stored.y >> 2;
  e.qz = it.stored.z;
  e.qw = narrow((x - x0) / 4);
  e.qd = narrow((y - y0) / 4);
  // An item without height counts as 1 high in the box test, except for a roof_map_shape, which
  // stays at 0.
  e.qh = top == z ? (roof_map_shape(data, it.stored.shape) ? 0 : 1) : narrow(top - z);
  e.x = it.stored.x;
  e.y = it.stored.y;
  e.z = it.stored.z;
  e.x0 = it.x0;
  e.y0 = it.y0;
  e.top = it.z1;
  // Screen x is x/4 - y/4 and screen y is x/8 + y/8 - z, with each term divided on its own: 8/4 -
  // 5/4 is 1, where (8 - 5)/4 would be 0. x0 and y0 are the far corner, x and y the near one.
  e.left_x = narrow(x0 / 4 - y / 4);
  e.right_x = narrow(x / 4 - y0 / 4);
  e.far_x = narrow(x0 / 4 - y0 / 4);
  e.far_top_y = narrow(x0 / 8 + y0 / 8 - top);
  e.near_x = narrow(x / 4 - y / 4);
  e.near_bottom_y = narrow(x / 8 + y / 8 - z);
  e.shape = it.stored.shape;
  e.frame = it.stored.frame;
  e.flat = top == z ? 1 : 0;
  e.big_square = (x - x0 >= 128 && x - x0 == y - y0) ? 1 : 0;
  e.flag13 = it.order_flag;
  e.flag3 = it.walkable;
  e.flag10 = it.roof;
  e.flag8 = it.cut_visible;
  e.flag1 = it.solid;
  e.flag4 = it.covers;
  e.flag11 = it.translucent;
  e.animated = it.animated;
  return e;
}

void fill_sort_entries(std::vector<SortEntry>& out, const WorldData& data, const World& w,
                       const std::vector<std::uint32_t>& items) {
  // Entries are appended, so a caller that wants only this list's entries clears out first.
  out.reserve(out.size() + items.size());
  for (const std::uint32_t i : items) out.push_back(sort_entry(data, w, i));
}

int box_order(const SortEntry& a, const SortEntry& b) {
  const I64 ax = a.qx, ay = a.qy, az = a.qz, aw = a.qw, ad = a.qd, ah = a.qh;
  const I64 bx = b.qx, by = b.qy, bz = b.qz, bw = b.qw, bd = b.qd, bh = b.qh;
  // Raising a box by one unit moves it on the screen as far as taking one off both qx and qy,
  // hence the - az. These three tests compare the boxes' screen outlines along x, y and across;
  // outlines that are apart or only touch leave the pair undecided.
  if (ax - az - aw - ah >= bx - bz || bx - bz - bw - bh >= ax - az) return kUndecided;
  if (ay - az - ad - ah >= by - bz || by - bz - bd - bh >= ay - az) return kUndecided;
  if (ax - aw - ay >= bx - by + bd || bx - bw - by >= ax - ay + ad) return kUndecided;
  if (ax - aw >= bx) return kInFront;
  if (bx - bw >= ax) return kBehind;
  if (ay - ad >= by) return kInFront;
  if (by - bd >= ay) return kBehind;
  // The second condition matters for two boxes of height 0 on the same z, which would otherwise
  // each be in front of the other.
  if (az >= bz + bh && az + ah > bz) return kInFront;
  if (az + ah <= bz && az < bz + bh) return kBehind;
  if (a.flag13 != b.flag13) return a.flag13 ? kInFront : kBehind;
  // The far bottom corner decides, with height counted twice: a sum of 20 at z = 0 lies behind a
  // sum of 10 at z = 8, which makes 26.
  const I64 sa = ax - aw - ad + ay + 2 * az;
  const I64 sb = bx - bw - bd + by + 2 * bz;
  if (sa == sb) return kUndecided;
  return sa > sb ? kInFront : kBehind;
}

bool draws_before(const SortEntry& a, const SortEntry& b) {
  // The other way round matters only when this way decides.
  if (const int ab = box_order(a, b); ab != kUndecided) {
    // The two answers can contradict: two boxes with qw = 0 at the same qx may each come out in
    // front of the other. Such a pair falls through to the cascade.
    const int ba = box_order(b, a);
    if (ab == kBehind && ba == kInFront) return true;
    if (ab == kInFront && ba == kBehind) return false;
  }
  if (!screen_overlap(a, b)) return false;
  if (const int r = extent_steps(a, b); r >= 0) return r == 1;
  if (const int r = flat_step(a, b); r >= 0) return r == 1;
  if (a.x == b.x && a.y == b.y && a.flag11 != b.flag11) return !a.flag11;
  if (a.flag13 != b.flag13) return b.flag13 != 0;
  // The item with flag10 goes first, unless a.flag3 is 1 and b.flag3 is not 0, when it goes last.
  if (a.flag10 != b.flag10) return (a.flag3 == 1 && b.flag3 != 0) ? !a.flag10 : a.flag10 != 0;
  if (a.z != b.z) return a.z < b.z;
  return last_resort(a, b);
}

void search_order(PaintScratch& scratch, const std::vector<ScreenRect>& rects,
                  const std::vector<SortEntry>& entries, std::vector<std::uint32_t>& order) {
  const auto n = static_cast<std::uint32_t>(rects.size());
  const FlatGrid grid = flat_grid(rects);
  // The flat table needs an entry for every square, even empty ones, so its size is bounded: 100
  // positions allow 8 * 100 + 4096 = 4896 squares, and a spread of 100 by 100 squares goes to the
  // map.
  const bool flat = grid.squares <= flat_limit(n);
  if (flat) {
    file_flat(scratch, grid, rects);
  } else {
    scratch.cells.clear();
    for (std::uint32_t k = 0; k < n; ++k) {
      each_square(rects[k], kCellSize,
                  [&](const GridKey& key) { scratch.cells[key].push_back(k); });
    }
  }
  Search s{rects, entries, scratch, grid, flat};
  depth_first(
      scratch, n, [&](std::uint32_t pos) { collect_behind(s, pos); }, order);
}

std::vector<std::uint32_t> search_order(const std::vector<ScreenRect>& rects,
                                        const std::vector<SortEntry>& entries) {
  PaintScratch scratch;
  std::vector<std::uint32_t> order;
  search_order(scratch, rects, entries, order);
  return order;
}

namespace {

void order_into(PaintScratch& s, const Painter& p, const WorldData& data, const World& w,
                const std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& order) {
  s.rects.resize(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    // An item the painter has no rectangle for gets a default one, which keeps rects and entries
    // in step by position.
    s.rects[k] = items[k] < p.rects.size() ? p.rects[items[k]] : ScreenRect{};
  }
  s.entries.clear();
  fill_sort_entries(s.entries, data, w, items);
  search_order(s, s.rects, s.entries, s.positions);
  order.resize(s.positions.size());
  // The search yields list positions, not World indices: items 7, 3, 9 with positions 1, 0, 2
  // become 3, 7, 9.
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = items[s.positions[k]];
}

}  // namespace

void draw_order(Painter& p, const WorldData& data, const World& w,
                const std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& order) {
  order_into(p.scratch, p, data, w, items, order);
}

std::vector<std::uint32_t> draw_order(const Painter& p, const WorldData& data, const World& w,
                                      const std::vector<std::uint32_t>& items) {
  // The painter is const here, so its scratch cannot be used and the lists are allocated for this
  // call alone.
  PaintScratch scratch;
  std::vector<std::uint32_t> order;
  order_into(scratch, p, data, w, items, order);
  return order;
}

}  // namespace painter
