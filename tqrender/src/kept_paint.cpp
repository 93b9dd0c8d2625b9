#include "tqrender/src/kept_paint.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kept_paint {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::int64_t kTile = KeptPaint::kTile;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::size_t tile_rows(const KeptPaint& k) { return (std::size_t{k.height} + kTile - 1) / kTile; }

// Marks the tiles the pixels [x0, x1) x [y0, y1), clipped to the canvas, touch.
void mark(KeptPaint& k, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  x0 = std::max<std::int64_t>(x0, 0);
  y0 = std::max<std::int64_t>(y0, 0);
  x1 = std::min<std::int64_t>(x1, k.width);
  y1 = std::min<std::int64_t>(y1, k.height);
  if (x0 >= x1 || y0 >= y1) return;
  const auto t0 = static_cast<std::size_t>(x0 / kTile);
  const auto t1 = static_cast<std::size_t>((x1 - 1) / kTile + 1);
  const auto r1 = static_cast<std::size_t>((y1 - 1) / kTile + 1);
  for (auto r = static_cast<std::size_t>(y0 / kTile); r < r1; ++r) {
    std::uint8_t* row = k.dirty.data() + r * k.columns;
    std::fill(row + t0, row + t1, std::uint8_t{1});
  }
}

// A sprite of the last picture lies at its place less the camera's step.
void mark_sprite(KeptPaint& k, const PlacedSprite& s, std::int64_t dx, std::int64_t dy) {
  mark(k, s.left - dx, s.top - dy, s.right - dx, s.bottom - dy);
}

// The strips of the canvas the moved picture leaves uncovered.
void mark_uncovered(KeptPaint& k, std::int64_t dx, std::int64_t dy) {
  const std::int64_t w = k.width;
  const std::int64_t h = k.height;
  if (dx > 0) mark(k, w - dx, 0, w, h);
  if (dx < 0) mark(k, 0, 0, -dx, h);
  if (dy > 0) mark(k, 0, h - dy, w, h);
  if (dy < 0) mark(k, 0, 0, w, -dy);
}

std::size_t id_of(const PlacedSprite& s) { return std::size_t{s.item} * 2 + (s.overlay ? 1 : 0); }

bool same_picture(const PlacedSprite& old, const PlacedSprite& now, std::int64_t dx,
                  std::int64_t dy) {
  return old.shape == now.shape && old.frame == now.frame && old.mirrored == now.mirrored &&
         old.remap == now.remap && old.left - dx == now.left && old.top - dy == now.top &&
         old.right - dx == now.right && old.bottom - dy == now.bottom;
}

// Pairs each sprite of the new list with the last picture's of the same
// item and part, and marks those that changed, came or went; the pairs
// that stayed the same go to `matched` and `matched_at` in the new order.
// False when a list names one item's sprite twice: they cannot be paired.
bool mark_changes(KeptPaint& k, const std::vector<PlacedSprite>& list, std::int64_t dx,
                  std::int64_t dy) {
  std::size_t most = 0;
  for (const PlacedSprite& s : k.drawn) most = std::max(most, id_of(s) + 1);
  for (const PlacedSprite& s : list) most = std::max(most, id_of(s) + 1);
  if (k.where.size() < most) k.where.resize(most, 0);
  bool unique = true;
  for (std::size_t o = 0; o < k.drawn.size(); ++o) {
    std::uint32_t& slot = k.where[id_of(k.drawn[o])];
    unique = unique && slot == 0;
    slot = static_cast<std::uint32_t>(o + 1);
  }
  k.matched.clear();
  k.matched_at.clear();
  for (std::size_t n = 0; unique && n < list.size(); ++n) {
    const PlacedSprite& s = list[n];
    std::uint32_t& slot = k.where[id_of(s)];
    if (slot == 0) {
      mark_sprite(k, s, 0, 0);
      continue;
    }
    const PlacedSprite& old = k.drawn[slot - 1];
    if (same_picture(old, s, dx, dy)) {
      k.matched.push_back(slot - 1);
      k.matched_at.push_back(static_cast<std::uint32_t>(n));
    } else {
      mark_sprite(k, old, dx, dy);
      mark_sprite(k, s, 0, 0);
    }
    slot = 0;
  }
  // Those still filed are gone from the picture; the slots end empty.
  for (const PlacedSprite& s : k.drawn) {
    std::uint32_t& slot = k.where[id_of(s)];
    if (slot != 0 && unique) mark_sprite(k, s, dx, dy);
    slot = 0;
  }
  return unique;
}

// Two kept sprites drawn in the other order than before may differ where
// they overlap. A longest rising run of their old positions, taken in the
// new order, keeps its order among itself; every other kept sprite is
// marked, so that of any two that swapped, one is redrawn whole, and left
// out of the matched pairs.
void mark_reordered(KeptPaint& k, const std::vector<PlacedSprite>& list) {
  std::vector<std::uint32_t>& old = k.matched;
  if (std::is_sorted(old.begin(), old.end())) return;
  const std::size_t m = old.size();
  k.tails.clear();
  k.previous.assign(m, kNone);
  for (std::uint32_t i = 0; i < m; ++i) {
    const auto at = std::lower_bound(k.tails.begin(), k.tails.end(), old[i],
                                     [&](std::uint32_t t, std::uint32_t v) { return old[t] < v; });
    if (at != k.tails.begin()) k.previous[i] = *(at - 1);
    if (at == k.tails.end()) {
      k.tails.push_back(i);
    } else {
      *at = i;
    }
  }
  // The run, from its end back; `previous` then marks its members.
  std::uint32_t i = k.tails.empty() ? kNone : k.tails.back();
  k.tails.assign(m, 0);
  for (; i != kNone; i = k.previous[i]) k.tails[i] = 1;
  std::size_t held = 0;
  for (std::size_t j = 0; j < m; ++j) {
    if (k.tails[j] == 0) {
      mark_sprite(k, list[k.matched_at[j]], 0, 0);
      continue;
    }
    old[held] = old[j];
    k.matched_at[held++] = k.matched_at[j];
  }
  old.resize(held);
  k.matched_at.resize(held);
}

// The pixels the sprites cover on the canvas, counted with their overlaps.
std::uint64_t drawn_area(const std::vector<PlacedSprite>& list, std::int64_t w, std::int64_t h) {
  std::uint64_t area = 0;
  for (const PlacedSprite& s : list) {
    const std::int64_t cw = std::min(s.right, w) - std::max<std::int64_t>(s.left, 0);
    const std::int64_t ch = std::min(s.bottom, h) - std::max<std::int64_t>(s.top, 0);
    if (cw > 0 && ch > 0) area += static_cast<std::uint64_t>(cw) * static_cast<std::uint64_t>(ch);
  }
  return area;
}

// Moves the picture by the camera's step: pixel (x, y) takes the old one
// at (x + dx, y + dy); the steps are smaller than the canvas.
void shift(Canvas& c, std::int64_t dx, std::int64_t dy) {
  if (dx == 0 && dy == 0) return;
  const std::int64_t h = c.height;
  const std::size_t stride = std::size_t{c.width} * 4;
  const std::size_t bytes = (c.width - static_cast<std::size_t>(std::llabs(dx))) * 4;
  const std::size_t to = dx < 0 ? static_cast<std::size_t>(-dx) * 4 : 0;
  const std::size_t from = dx > 0 ? static_cast<std::size_t>(dx) * 4 : 0;
  std::uint8_t* base = c.buffer.data();
  const auto move_row = [&](std::int64_t y) {
    std::memmove(base + static_cast<std::size_t>(y) * stride + to,
                 base + static_cast<std::size_t>(y + dy) * stride + from, bytes);
  };
  if (dy > 0) {
    for (std::int64_t y = 0; y + dy < h; ++y) move_row(y);
  } else {
    for (std::int64_t y = h - 1; y + dy >= 0; --y) move_row(y);
  }
}

// The marked tiles of each row of tiles as runs of neighbours.
void collect_runs(KeptPaint& k) {
  k.runs.clear();
  k.run_starts.clear();
  for (std::size_t r = 0; r < tile_rows(k); ++r) {
    k.run_starts.push_back(static_cast<std::uint32_t>(k.runs.size() / 2));
    const std::uint8_t* row = k.dirty.data() + r * k.columns;
    for (std::uint32_t t = 0; t < k.columns;) {
      if (row[t] == 0) {
        ++t;
        continue;
      }
      const std::uint32_t first = t;
      while (t < k.columns && row[t] != 0) ++t;
      k.runs.push_back(first);
      k.runs.push_back(t);
    }
  }
  k.run_starts.push_back(static_cast<std::uint32_t>(k.runs.size() / 2));
}

// The marked runs of tile rows, as pixel columns, seen through the columns
// [left, right) of one sprite.
struct RunsSeen {
  const KeptPaint& k;
  std::int64_t width;  // of the canvas
  std::int64_t left;
  std::int64_t right;

  std::int64_t x(std::size_t q, std::size_t end) const {
    return std::min<std::int64_t>(std::int64_t{k.runs[2 * q + end]} * kTile, width);
  }
  // The row's first run that ends past `left`: the runs lie left to right.
  std::size_t first(std::size_t r) const {
    std::size_t lo = k.run_starts[r], hi = k.run_starts[r + 1];
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (x(mid, 1) <= left) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }
  bool meets(std::size_t r, std::size_t q) const {
    return q < k.run_starts[r + 1] && x(q, 0) < right;
  }
  // Whether two rows show the same runs: most marks are rectangles of
  // tiles, so a sprite is drawn once into all the rows they span.
  bool same(std::size_t r, std::size_t other) const {
    std::size_t q = first(r), o = first(other);
    for (; meets(r, q) && meets(other, o); ++q, ++o) {
      if (std::max(x(q, 0), left) != std::max(x(o, 0), left) ||
          std::min(x(q, 1), right) != std::min(x(o, 1), right))
        return false;
    }
    return !meets(r, q) && !meets(other, o);
  }
};

// Draws the sprite into the marked runs of the tile rows [r0, r1), each
// clipped to the run, a band of rows with the same runs at a time.
void draw_into_runs(Canvas& part, const RunsSeen& seen, const PlacedSprite& s, std::size_t r0,
                    std::size_t r1, std::int64_t h, const SpriteSource& source) {
  for (std::size_t r = r0; r < r1;) {
    std::size_t end = r + 1;
    while (end < r1 && seen.same(r, end)) ++end;
    part.band_top = static_cast<std::uint32_t>(r * kTile);
    part.band_bottom = static_cast<std::uint32_t>(std::min<std::int64_t>(h, end * kTile));
    for (std::size_t q = seen.first(r); seen.meets(r, q); ++q) {
      part.clip_left = static_cast<std::uint32_t>(seen.x(q, 0));
      part.clip_right = static_cast<std::uint32_t>(seen.x(q, 1));
      draw_placed(part, s, source);
    }
    r = end;
  }
}

// Clears the runs and draws into them every sprite that meets them, in
// order, each clipped to the run it is drawn into.
void redraw(const KeptPaint& k, Canvas& canvas, const std::vector<PlacedSprite>& list,
            const SpriteSource& source) {
  const std::int64_t w = canvas.width;
  const std::int64_t h = canvas.height;
  const RunsSeen all{k, w, INT64_MIN, INT64_MAX};
  for (std::size_t r = 0; r + 1 < k.run_starts.size(); ++r) {
    for (std::size_t q = k.run_starts[r]; q < k.run_starts[r + 1]; ++q) {
      canvas::fill_rect(canvas, all.x(q, 0), static_cast<std::int64_t>(r) * kTile, all.x(q, 1),
                        static_cast<std::int64_t>(r + 1) * kTile, kBlack);
    }
  }
  Canvas part = canvas;  // its draws mark the record of drawn tiles, if one is kept
  for (const PlacedSprite& s : list) {
    const std::int64_t top = std::max<std::int64_t>(s.top, 0);
    const std::int64_t bottom = std::min(s.bottom, h);
    if (top >= bottom || s.right <= 0 || s.left >= w) continue;
    const auto r0 = static_cast<std::size_t>(top / kTile);
    const auto r1 = static_cast<std::size_t>((bottom - 1) / kTile + 1);
    if (k.run_starts[r0] == k.run_starts[r1]) continue;  // no run in its rows
    draw_into_runs(part, {k, w, s.left, s.right}, s, r0, r1, h, source);
  }
}

}  // namespace

void redraw_rects(KeptPaint& k, Canvas& canvas, const std::vector<PlacedSprite>& list,
                  const std::vector<ScreenRect>& rects, const SpriteSource& source) {
  k.width = canvas.width;
  k.height = canvas.height;
  k.columns = static_cast<std::uint32_t>((std::size_t{k.width} + kTile - 1) / kTile);
  k.dirty.assign(std::size_t{k.columns} * tile_rows(k), 0);
  for (const ScreenRect& r : rects)
    mark(k, r.x, r.y, std::int64_t{r.x} + r.w, std::int64_t{r.y} + r.h);
  collect_runs(k);
  redraw(k, canvas, list, source);
}

void draw_placed(Canvas& canvas, const PlacedSprite& s, const SpriteSource& source) {
  canvas.owner = s.key << 1;
  if (s.remap) {
    canvas::draw_remapped(canvas, *s.sprite, s.left, s.top, source.palette, source.transforms);
  } else {
    canvas::draw_sprite(canvas, *s.sprite, s.left, s.top);
  }
}

namespace {

// Whether the whole canvas is the record's buffer, of its size, its
// sprites made as the view makes them.
bool same_canvas(const KeptPaint& k, const Canvas& canvas, const KeptPaintView& view) {
  return k.buffer != nullptr && k.buffer == canvas.buffer.data() && k.width == canvas.width &&
         k.height == canvas.height && k.view.same_source(view) && canvas.band_top == 0 &&
         canvas.band_bottom >= canvas.height;
}

}  // namespace

bool plan(KeptPaint& k, const Canvas& canvas, const std::vector<PlacedSprite>& list,
          const KeptPaintView& view) {
  if (!same_canvas(k, canvas, view)) return false;
  const std::int64_t dx = view.camera_x - k.view.camera_x;
  const std::int64_t dy = view.camera_y - k.view.camera_y;
  if (std::llabs(dx) >= k.width || std::llabs(dy) >= k.height) return false;
  // A sparse view costs less cleared where it was drawn and drawn again
  // than moved.
  const std::uint64_t pixels = std::uint64_t{k.width} * k.height;
  if ((dx != 0 || dy != 0) && drawn_area(list, k.width, k.height) < pixels) return false;
  k.columns = static_cast<std::uint32_t>((std::size_t{k.width} + kTile - 1) / kTile);
  k.dirty.assign(std::size_t{k.columns} * tile_rows(k), 0);
  mark_uncovered(k, dx, dy);
  if (!mark_changes(k, list, dx, dy)) return false;
  mark_reordered(k, list);
  // Past three quarters of the tiles a whole paint costs less.
  const auto dirty = static_cast<std::size_t>(std::count(k.dirty.begin(), k.dirty.end(), 1));
  k.step_x = dx;
  k.step_y = dy;
  return dirty * 4 <= k.dirty.size() * 3;
}

void finish(KeptPaint& k, Canvas& canvas, const std::vector<PlacedSprite>& list,
            const SpriteSource& source, Step step) {
  // The record's tiles do not move with the pixels; in place it still
  // holds, the cleared runs as if drawn.
  const bool moved = k.step_x != 0 || k.step_y != 0;
  if (canvas.drawn != nullptr && moved) canvas::forget(*canvas.drawn);
  if (step == Step::kMoveHere) shift(canvas, k.step_x, k.step_y);
  collect_runs(k);
  redraw(k, canvas, list, source);
  ++k.repaints;
}

bool repaint(KeptPaint& k, Canvas& canvas, const std::vector<PlacedSprite>& list,
             const KeptPaintView& view, const SpriteSource& source) {
  if (!plan(k, canvas, list, view)) return false;
  finish(k, canvas, list, source);
  return true;
}

bool holds(KeptPaint& k, const Canvas& canvas, const std::vector<PlacedSprite>& list,
           const KeptPaintView& view) {
  if (view.camera_x != k.view.camera_x || view.camera_y != k.view.camera_y) return false;
  if (!same_canvas(k, canvas, view)) return false;
  // The same sprites in the same order at the same places, compared
  // without working out which tiles changed: a frame with animated scenery
  // differs within its first few sprites, and the tiles would walk the
  // whole list. A change that shows nowhere (a sprite wholly outside the
  // canvas) costs a repaint that finds nothing to draw.
  const auto same = [](const PlacedSprite& old, const PlacedSprite& now) {
    return id_of(old) == id_of(now) && same_picture(old, now, 0, 0);
  };
  return std::equal(list.begin(), list.end(), k.drawn.begin(), k.drawn.end(), same);
}

void remember(KeptPaint& k, const Canvas& canvas, std::vector<PlacedSprite>& list,
              const KeptPaintView& view) {
  if (canvas.band_top != 0 || canvas.band_bottom < canvas.height) return forget(k);
  k.buffer = canvas.buffer.data();
  k.width = canvas.width;
  k.height = canvas.height;
  k.view = view;
  k.drawn.swap(list);
}

void forget(KeptPaint& k) {
  k.buffer = nullptr;
  k.drawn.clear();
}

}  // namespace kept_paint
