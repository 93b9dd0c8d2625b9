#include "tqrender/src/canvas.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace canvas {

namespace {

std::size_t offset_of(const Canvas& c, std::int32_t x, std::int32_t y) {
  return (static_cast<std::size_t>(y) * c.width + static_cast<std::size_t>(x)) * 4;
}

// The rows draws and clears may touch: the canvas's band, within the canvas.
std::int64_t first_row(const Canvas& c) { return std::min(c.band_top, c.height); }
std::int64_t end_row(const Canvas& c) { return std::min(c.band_bottom, c.height); }
// The columns draws may touch.
std::int64_t first_column(const Canvas& c) { return std::min(c.clip_left, c.width); }
std::int64_t end_column(const Canvas& c) { return std::min(c.clip_right, c.width); }

bool inside(const Canvas& c, std::int64_t x, std::int64_t y) {
  return x >= first_column(c) && y >= first_row(c) && x < end_column(c) && y < end_row(c);
}

void store_word(std::uint8_t* p, std::uint32_t colour) {
  p[0] = static_cast<std::uint8_t>(colour);
  p[1] = static_cast<std::uint8_t>(colour >> 8);
  p[2] = static_cast<std::uint8_t>(colour >> 16);
  p[3] = static_cast<std::uint8_t>(colour >> 24);
}

// Marks the tiles of the canvas's record that the pixels [x0, x1) x
// [y0, y1), already clipped to the canvas, touch.
void mark(const Canvas& c, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  DrawnTiles* d = c.drawn;
  if (!d || x0 >= x1 || y0 >= y1) return;
  if (d->buffer != c.buffer.data() || d->width != c.width || d->height != c.height) return;
  const std::size_t t0 = static_cast<std::size_t>(x0) / DrawnTiles::kTileWidth;
  const std::size_t t1 = static_cast<std::size_t>(x1 - 1) / DrawnTiles::kTileWidth + 1;
  const std::size_t r0 = static_cast<std::size_t>(y0) / DrawnTiles::kTileHeight;
  const std::size_t r1 = static_cast<std::size_t>(y1 - 1) / DrawnTiles::kTileHeight + 1;
  for (std::size_t r = r0; r < r1; ++r) {
    std::uint8_t* row = d->marks.data() + r * d->columns;
    std::fill(row + t0, row + t1, std::uint8_t{1});
  }
}

// The sprite's first columns x rows pixels at (x, y), clipped to the canvas.
void mark_sprite(const Canvas& c, const Sprite& sprite, std::int32_t x, std::int32_t y,
                 std::int64_t columns, std::int64_t rows) {
  const std::int64_t w = std::min<std::int64_t>(sprite.width, columns);
  const std::int64_t h = std::min<std::int64_t>(sprite.height, rows);
  mark(c, std::max<std::int64_t>(x, first_column(c)), std::max<std::int64_t>(y, first_row(c)),
       std::min<std::int64_t>(std::int64_t{x} + w, end_column(c)),
       std::min<std::int64_t>(std::int64_t{y} + h, end_row(c)));
}

// A colour repeated over 64 bytes: fixed-size copies of it compile to plain
// vector stores. One large copy would stream past the cache: the cost per
// pixel of the clear then grew with the canvas, and the draws that follow
// fetched the canvas back from memory.
struct FillPattern {
  static constexpr std::size_t kBytes = 64;
  explicit FillPattern(std::uint32_t colour) {
    for (std::size_t i = 0; i < kBytes; i += 4) store_word(bytes + i, colour);
  }
  std::uint8_t bytes[kBytes];
};

// Writes the pattern's colour into `count` pixels from p.
void fill_pixels(std::uint8_t* p, std::size_t count, const FillPattern& pattern) {
  constexpr std::size_t kChunk = FillPattern::kBytes;
  const std::size_t bytes = count * 4;
  std::size_t done = 0;
  for (; done + kChunk <= bytes; done += kChunk) std::memcpy(p + done, pattern.bytes, kChunk);
  std::memcpy(p + done, pattern.bytes, bytes - done);
}

// The canvas row and columns [from, to) that an opaque run of a sprite with
// its top-left pixel at (x, y) covers inside the canvas; none when clipped
// away.
struct ClippedRun {
  std::int64_t row;
  std::int64_t from;
  std::int64_t to;
};

std::optional<ClippedRun> clip_run(const Canvas& c, const OpaqueRun& run, std::int32_t x,
                                   std::int32_t y) {
  const std::int64_t cy = std::int64_t{y} + run.row;
  if (cy < first_row(c) || cy >= end_row(c)) return std::nullopt;
  const std::int64_t from = std::max<std::int64_t>(std::int64_t{x} + run.first, first_column(c));
  const std::int64_t to = std::min<std::int64_t>(std::int64_t{x} + run.end, end_column(c));
  if (from >= to) return std::nullopt;
  return ClippedRun{cy, from, to};
}

// Calls visit(canvas x, canvas y) for every visible sprite pixel that lands
// inside the canvas: the runs' columns first, then the partial pixels.
template <class Visit>
void for_each_covered(const Canvas& c, const Sprite& sprite, std::int32_t x, std::int32_t y,
                      Visit&& visit) {
  for (const OpaqueRun& run : sprite.runs) {
    const auto span = clip_run(c, run, x, y);
    if (!span) continue;
    for (std::int64_t cx = span->from; cx < span->to; ++cx) {
      visit(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(span->row));
    }
  }
  for (const PartialPixel& p : sprite.partials) {
    const std::int64_t cx = std::int64_t{x} + p.column;
    const std::int64_t cy = std::int64_t{y} + p.row;
    if (inside(c, cx, cy)) visit(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
  }
}

// Where a clipped run lands: its first pixel's canvas column and row.
struct RunPlace {
  std::size_t column;
  std::size_t row;
};

// The first entry of a list in row order at row `from` or below: where
// the walk over the band above stopped, when it did (a sprite's bands are
// drawn top to bottom), else found by halving.
template <class T>
std::size_t first_at_row(const std::vector<T>& list, std::int64_t from, std::uint32_t hint) {
  if (from <= 0) return 0;
  const std::size_t n = list.size();
  if (hint <= n && (hint == 0 || list[hint - 1].row < from) &&
      (hint == n || list[hint].row >= from))
    return hint;
  return static_cast<std::size_t>(
      std::partition_point(list.begin(), list.end(), [from](const T& e) { return e.row < from; }) -
      list.begin());
}

// The one blit: the sprite's first columns x rows pixels with its top-left
// pixel at (x, y), each opaque run clipped once and handed to `run` (its
// first canvas pixel's index and place, its first sprite pixel, its length), each
// partial pixel inside the canvas to `partial` (sprite pixel, canvas pixel
// index). With `resume`, its lists are taken up where it says and it is
// left where the band's rows end.
template <class Run, class Partial>
void blit(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y, const Stamp& area,
          Run&& run, Partial&& partial, SpriteCursor* resume = nullptr) {
  const std::int64_t top = first_row(canvas);
  const std::int64_t bottom = end_row(canvas);
  if (x >= end_column(canvas) || y >= bottom ||
      std::int64_t{x} + sprite.width <= first_column(canvas) ||
      std::int64_t{y} + sprite.height <= top)
    return;
  const std::int64_t columns = area.columns;
  // The sprite's rows that land in the band; the lists run row by row.
  const std::int64_t from = top - y;
  const std::int64_t rows = std::min<std::int64_t>(area.rows, bottom - y);
  mark_sprite(canvas, sprite, x, y, columns, area.rows);
  const std::size_t stride = std::size_t{sprite.width} * 4;
  // The sprite's columns that land inside, once for all its runs: the rows
  // taken lie in the band already. A run is copied as clip_run clips it.
  const std::int64_t left = first_column(canvas) - std::int64_t{x};
  const std::int64_t right = std::min(end_column(canvas) - std::int64_t{x}, columns);
  std::size_t r = first_at_row(sprite.runs, from, resume != nullptr ? resume->run : 0);
  for (; r < sprite.runs.size() && sprite.runs[r].row < rows; ++r) {
    const OpaqueRun& it = sprite.runs[r];
    const std::int64_t a = std::max<std::int64_t>(it.first, left);
    const std::int64_t b = std::min<std::int64_t>(it.end, right);
    if (a >= b) continue;
    const std::uint8_t* src = sprite.pixels.data() + stride * static_cast<std::size_t>(it.row) +
                              static_cast<std::size_t>(a) * 4;
    const std::int64_t cx = x + a;
    const std::int64_t cy = std::int64_t{y} + it.row;
    run(offset_of(canvas, static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)) / 4,
        RunPlace{static_cast<std::size_t>(cx), static_cast<std::size_t>(cy)}, src,
        static_cast<std::size_t>(b - a));
  }
  std::size_t q = first_at_row(sprite.partials, from, resume != nullptr ? resume->partial : 0);
  for (; q < sprite.partials.size() && sprite.partials[q].row < rows; ++q) {
    const PartialPixel& p = sprite.partials[q];
    if (p.column >= columns) continue;
    const std::int64_t cx = std::int64_t{x} + p.column;
    const std::int64_t cy = std::int64_t{y} + p.row;
    if (!inside(canvas, cx, cy)) continue;
    const std::uint8_t* s = sprite.pixels.data() + stride * p.row + std::size_t(p.column) * 4;
    partial(s, offset_of(canvas, static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)) / 4);
  }
  if (resume != nullptr) *resume = {static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(q)};
}

// Copies an opaque run and, where the canvas keeps them, owns its pixels.
struct CopyRun {
  Canvas& canvas;
  void operator()(std::size_t at, RunPlace, const std::uint8_t* src, std::size_t count) const {
    std::memcpy(canvas.buffer.data() + at * 4, src, count * 4);
    if (canvas.owners != nullptr) std::fill_n(canvas.owners + at, count, canvas.owner);
  }
};

// Zeroes the owners of `count` pixels from `at`, where the canvas keeps them.
void disown(const Canvas& c, std::size_t at, std::size_t count) {
  if (c.owners != nullptr) std::fill_n(c.owners + at, count, std::uint32_t{0});
}

// Fills the canvas and makes the record describe it, in the colour, with
// nothing drawn.
void clear_whole(Canvas& c, DrawnTiles& d, std::uint32_t colour) {
  if (c.buffer.size() >= 4) fill_pixels(c.buffer.data(), c.buffer.size() / 4, FillPattern(colour));
  d.buffer = c.buffer.data();
  d.width = c.width;
  d.height = c.height;
  d.colour = colour;
  d.columns = (c.width + DrawnTiles::kTileWidth - 1) / DrawnTiles::kTileWidth;
  const std::size_t rows = (c.height + DrawnTiles::kTileHeight - 1) / DrawnTiles::kTileHeight;
  d.marks.assign(rows * d.columns, 0);
}

// Clears the marked tiles of one row of tiles within the band, each run of
// neighbours as one span a pixel row; unmarks them if the band holds their
// every row.
void clear_tile_row(Canvas& c, DrawnTiles& d, std::size_t r, const FillPattern& pattern) {
  std::uint8_t* marks = d.marks.data() + r * d.columns;
  const std::size_t tile_top = r * DrawnTiles::kTileHeight;
  const std::size_t tile_end = std::min<std::size_t>(tile_top + DrawnTiles::kTileHeight, c.height);
  const auto y0 = std::max<std::size_t>(tile_top, static_cast<std::size_t>(first_row(c)));
  const auto y1 = std::min<std::size_t>(tile_end, static_cast<std::size_t>(end_row(c)));
  const std::uint8_t left = y0 == tile_top && y1 == tile_end ? 0 : 1;
  for (std::size_t t = 0; t < d.columns;) {
    if (!marks[t]) {
      ++t;
      continue;
    }
    std::size_t end = t;
    while (end < d.columns && marks[end]) marks[end++] = left;
    const std::size_t x0 = t * DrawnTiles::kTileWidth;
    const std::size_t x1 = std::min<std::size_t>(end * DrawnTiles::kTileWidth, c.width);
    for (std::size_t y = y0; y < y1; ++y)
      fill_pixels(c.buffer.data() + (y * c.width + x0) * 4, x1 - x0, pattern);
    t = end;
  }
}

// Whether the record is of this canvas, cleared to the colour.
bool describes(const Canvas& canvas, const DrawnTiles& d, std::uint32_t colour) {
  return d.buffer == canvas.buffer.data() && d.buffer != nullptr && d.width == canvas.width &&
         d.height == canvas.height && d.colour == colour;
}

}  // namespace

ErrorResult<Canvas> make(std::span<std::uint8_t> buffer, std::uint32_t width,
                         std::uint32_t height) {
  if (buffer.size() != std::uint64_t{width} * height * 4)
    return fail(Error("canvas buffer size mismatch"));
  return Canvas{buffer, width, height, nullptr};
}

ErrorResult<Canvas> make(RgbaImage& picture) {
  return make(picture.pixels, picture.width, picture.height);
}

void put_pixel(Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (!inside(canvas, x, y)) return;
  mark(canvas, x, y, std::int64_t{x} + 1, std::int64_t{y} + 1);
  store_word(canvas.buffer.data() + offset_of(canvas, x, y), colour);
  if (canvas.owners != nullptr) canvas.owners[offset_of(canvas, x, y) / 4] = canvas.owner;
}

void fill(Canvas& canvas, std::uint32_t colour) {
  if (canvas.drawn) forget(*canvas.drawn);
  if (canvas.buffer.size() < 4) return;
  fill_pixels(canvas.buffer.data(), canvas.buffer.size() / 4, FillPattern(colour));
  disown(canvas, 0, canvas.buffer.size() / 4);
}

void forget(DrawnTiles& drawn) { drawn.buffer = nullptr; }

void fill_rect(Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
               std::uint32_t colour) {
  x0 = std::max<std::int64_t>(x0, 0);
  y0 = std::max<std::int64_t>(y0, 0);
  x1 = std::min<std::int64_t>(x1, canvas.width);
  y1 = std::min<std::int64_t>(y1, canvas.height);
  if (x0 >= x1) return;
  const FillPattern pattern(colour);
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::size_t at =
        offset_of(canvas, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y));
    fill_pixels(canvas.buffer.data() + at, static_cast<std::size_t>(x1 - x0), pattern);
    disown(canvas, at / 4, static_cast<std::size_t>(x1 - x0));
  }
}

void mark_drawn(const Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                std::int64_t y1) {
  mark(canvas, std::max<std::int64_t>(x0, 0), std::max(y0, first_row(canvas)),
       std::min<std::int64_t>(x1, canvas.width), std::min(y1, end_row(canvas)));
}

void settle(Canvas& canvas, std::uint32_t colour) {
  DrawnTiles* d = canvas.drawn;
  if (d && !describes(canvas, *d, colour)) clear_whole(canvas, *d, colour);
}

void clear(Canvas& canvas, std::uint32_t colour) {
  DrawnTiles* d = canvas.drawn;
  const bool whole_band = canvas.band_top == 0 && canvas.band_bottom >= canvas.height;
  if (!d && whole_band) return fill(canvas, colour);
  if (!d) {
    const auto top = static_cast<std::size_t>(first_row(canvas));
    const auto bottom = static_cast<std::size_t>(end_row(canvas));
    if (top < bottom) {
      fill_pixels(canvas.buffer.data() + top * canvas.width * 4, (bottom - top) * canvas.width,
                  FillPattern(colour));
      disown(canvas, top * canvas.width, (bottom - top) * canvas.width);
    }
    return;
  }
  if (!describes(canvas, *d, colour)) return clear_whole(canvas, *d, colour);
  const FillPattern pattern(colour);
  const auto top = static_cast<std::size_t>(first_row(canvas));
  const auto bottom = static_cast<std::size_t>(end_row(canvas));
  if (top >= bottom || d->columns == 0) return;
  const std::size_t r1 = (bottom - 1) / DrawnTiles::kTileHeight + 1;
  for (std::size_t r = top / DrawnTiles::kTileHeight; r < r1; ++r)
    clear_tile_row(canvas, *d, r, pattern);
}

void blend_pixel(const std::uint8_t* s, std::uint8_t* d) {
  const unsigned a = s[3];
  const unsigned inv = 255 - a;
  d[0] = static_cast<std::uint8_t>((s[0] * a + d[0] * inv) / 255);
  d[1] = static_cast<std::uint8_t>((s[1] * a + d[1] * inv) / 255);
  d[2] = static_cast<std::uint8_t>((s[2] * a + d[2] * inv) / 255);
  d[3] = static_cast<std::uint8_t>(a + (inv * d[3]) / 255);
}

void draw_sprite(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y) {
  blit(canvas, sprite, x, y, Stamp{}, CopyRun{canvas},
       [&canvas](const std::uint8_t* s, std::size_t at) {
         blend_pixel(s, canvas.buffer.data() + at * 4);
         if (canvas.owners != nullptr) canvas.owners[at] = canvas.owner | 1;
       });
}

void find_lowest_owners(const Canvas& canvas, std::span<std::uint16_t> lowest, std::int64_t x0,
                        std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  constexpr std::int64_t kBlock = OwnerPlane::kBlock;
  const std::int64_t w = canvas.width;
  const std::int64_t columns = (w + kBlock - 1) / kBlock;
  const std::int64_t first = std::max<std::int64_t>(x0, 0) / kBlock * kBlock;
  const std::int64_t end = std::min(x1, w);
  for (std::int64_t y = std::max<std::int64_t>(y0, 0);
       y < std::min<std::int64_t>(y1, canvas.height); ++y) {
    const std::uint32_t* row = canvas.owners + y * w;
    std::uint16_t* out = lowest.data() + y * columns;
    for (std::int64_t x = first; x < end; x += kBlock) {
      std::uint32_t least = UINT32_MAX;
      for (std::int64_t i = x; i < std::min(x + kBlock, w); ++i) {
        // A blend's or a remap's owner counts as 0.
        least = std::min(least, row[i] & ((row[i] & 1) - 1));
      }
      out[x / kBlock] = static_cast<std::uint16_t>(least >> OwnerPlane::kCoarse);
    }
  }
}

namespace {

// The least of the blocks' lowest owners (as they keep them) that the
// pixels [column, column + count) of a canvas row meet, or the first one at
// or below `enough`.
std::uint16_t blocks_floor(const OwnerPlane& plane, std::size_t column, std::size_t row,
                           std::size_t count, std::uint16_t enough) {
  constexpr std::uint32_t kBlock = OwnerPlane::kBlock;
  std::uint16_t least = UINT16_MAX;
  row += plane.first_row;
  std::size_t first = std::size_t{plane.first_column} + column;
  if (first >= plane.width) first -= plane.width, ++row;
  std::size_t last = first + count - 1;
  const std::uint16_t* lowest = plane.lowest + row * plane.columns;
  if (last >= plane.width) {
    // The run goes on at the start of the store's next row.
    for (std::size_t b = first / kBlock; b < plane.columns; ++b) {
      least = std::min(least, lowest[b]);
      if (least <= enough) return least;
    }
    lowest += plane.columns;
    first = 0;
    last -= plane.width;
  }
  for (std::size_t b = first / kBlock; b <= last / kBlock; ++b) {
    least = std::min(least, lowest[b]);
    if (least <= enough) return least;
  }
  return least;
}

}  // namespace

void gather_over(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y,
                 const OwnerPlane& plane, std::uint32_t owner, std::vector<PendingRun>& out,
                 SpriteCursor& cursor, std::uint16_t* hidden_floor) {
  // Only the owners of the runs that may show are asked for: two runs in
  // three lie under their blocks' owners and read none. The plane is read
  // through a copy that the list's stores cannot alias, so that its fields
  // stay in registers from run to run.
  const OwnerPlane local = plane;
  const auto coarse = static_cast<std::uint16_t>(owner >> OwnerPlane::kCoarse);
  std::uint16_t hidden = UINT16_MAX;
  const auto run = [&](std::size_t at, RunPlace place, const std::uint8_t* src, std::size_t count) {
    const std::uint16_t floor = blocks_floor(local, place.column, place.row, count, coarse);
    if (floor > coarse) {
      hidden = std::min(hidden, floor);
      return;
    }
    prefetch_span(local.owners + at, count * 4);
    out.push_back({src, at, count});
  };
  blit(
      canvas, sprite, x, y, Stamp{}, run,
      [&](const std::uint8_t* s, std::size_t at) {
        __builtin_prefetch(local.owners + at);
        out.push_back({s, at, 0});
      },
      &cursor);
  if (hidden_floor != nullptr) *hidden_floor = std::min(*hidden_floor, hidden);
}

bool draw_gathered(Canvas& canvas, std::span<const PendingRun> runs, const OwnerPlane& plane,
                   std::uint32_t owner) {
  // Bit 0 of an owner above the sprite: a blend or a remap covers it there.
  std::uint32_t hidden_soft = 0;
  const auto mine = static_cast<std::int32_t>(owner);
  auto* pixels = reinterpret_cast<std::uint32_t*>(canvas.buffer.data());
  for (const PendingRun& r : runs) {
    const std::uint32_t* under = plane.owners + r.at;
    if (r.count == 0) {
      if (owner > under[0]) {
        blend_pixel(r.src, canvas.buffer.data() + r.at * 4);
      } else {
        hidden_soft |= under[0];
      }
      continue;
    }
    std::uint32_t* dst = pixels + r.at;
    std::uint32_t soft = 0;
    for (std::size_t i = 0; i < r.count; ++i) {
      std::uint32_t word;
      std::memcpy(&word, r.src + i * 4, 4);
      // All ones where the sprite is drawn: a mask the compiler turns into
      // vector code, where a branch was mispredicted at each change of owner.
      const std::uint32_t drawn =
          0u - static_cast<std::uint32_t>(mine > static_cast<std::int32_t>(under[i]));
      dst[i] = (word & drawn) | (dst[i] & ~drawn);
      soft |= under[i] & ~drawn;
    }
    hidden_soft |= soft;
  }
  return (hidden_soft & 1) == 0;
}

void stamp_sprite(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y,
                  const Stamp& stamp) {
  blit(canvas, sprite, x, y, stamp, CopyRun{canvas},
       [&canvas, min = stamp.min_alpha](const std::uint8_t* s, std::size_t at) {
         if (s[3] < min) return;
         std::memcpy(canvas.buffer.data() + at * 4, s, 4);
         if (canvas.owners != nullptr) canvas.owners[at] = canvas.owner;
       });
}

void draw_remapped(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y,
                   const Palette& palette, const ColourTransforms& transforms) {
  // Remapped areas are usually made of few colours, so one nearest-colour
  // search per distinct colour is all this costs.
  std::unordered_map<std::uint32_t, std::uint32_t> memo;
  mark_sprite(canvas, sprite, x, y, INT64_MAX, INT64_MAX);
  for_each_covered(canvas, sprite, x, y, [&](std::int32_t cx, std::int32_t cy) {
    std::uint8_t* p = canvas.buffer.data() + offset_of(canvas, cx, cy);
    const std::uint32_t rgb = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    auto found = memo.find(rgb);
    if (found == memo.end()) {
      found = memo.emplace(rgb, palette::remap_nearest(transforms.table, palette, rgb)).first;
    }
    p[0] = static_cast<std::uint8_t>(found->second);
    p[1] = static_cast<std::uint8_t>(found->second >> 8);
    p[2] = static_cast<std::uint8_t>(found->second >> 16);
    if (canvas.owners != nullptr) canvas.owners[offset_of(canvas, cx, cy) / 4] = canvas.owner | 1;
  });
}

}  // namespace canvas
