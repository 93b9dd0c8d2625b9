#include "tqrender/src/cover_draw.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace cover_draw {

namespace {

// The rows of the band within the canvas and the mask's words a row.
struct Band {
  std::int64_t top = 0;
  std::int64_t bottom = 0;
  std::size_t words = 0;
};

// One row of the mask. The mask is laid out by strips of 64 columns, each
// strip's rows one after the other, so that the rows of one sprite share
// cache lines: a row's words lie `stride` apart.
struct MaskRow {
  std::uint64_t* first = nullptr;
  std::size_t stride = 0;

  std::uint64_t& operator[](std::int64_t w) const {
    return first[static_cast<std::size_t>(w) * stride];
  }
};

MaskRow mask_row(CoverScratch& s, const Band& b, std::int64_t y) {
  return {s.mask.data() + static_cast<std::size_t>(y - b.top),
          static_cast<std::size_t>(b.bottom - b.top)};
}

bool is_covered(const MaskRow& row, std::int64_t x) { return ((row[x >> 6] >> (x & 63)) & 1) != 0; }

// Sets the bits of the columns [x0, x1), x0 < x1.
void cover(const MaskRow& row, std::int64_t x0, std::int64_t x1) {
  const std::int64_t w0 = x0 >> 6;
  const std::int64_t w1 = (x1 - 1) >> 6;
  const std::uint64_t head = ~std::uint64_t{0} << (x0 & 63);
  const std::uint64_t tail = ~std::uint64_t{0} >> (63 - ((x1 - 1) & 63));
  if (w0 == w1) {
    row[w0] |= head & tail;
    return;
  }
  row[w0] |= head;
  for (std::int64_t w = w0 + 1; w < w1; ++w) row[w] = ~std::uint64_t{0};
  row[w1] |= tail;
}

// Calls f(from, to) for each span of clear bits within the columns
// [x0, x1), left to right.
template <class F>
void each_gap(const MaskRow& row, std::int64_t x0, std::int64_t x1, F&& f) {
  std::int64_t x = x0;
  while (x < x1) {
    const std::uint64_t free = ~row[x >> 6] >> (x & 63);
    if (free == 0) {
      x = ((x >> 6) + 1) << 6;
      continue;
    }
    x += std::countr_zero(free);
    if (x >= x1) return;
    std::int64_t end = x;
    for (;;) {
      const std::uint64_t taken = row[end >> 6] >> (end & 63);
      if (taken != 0) {
        end += std::countr_zero(taken);
        break;
      }
      end = ((end >> 6) + 1) << 6;
      if (end >= x1) break;
    }
    end = std::min(end, x1);
    f(x, end);
    x = end;
  }
}

// The common case of a run within one word of the mask, most often all
// covered or all free: copies its free spans and covers it. False when the
// run spans several words.
template <class F>
bool copy_within_word(const MaskRow& row, std::int64_t x0, std::int64_t x1, F&& copy) {
  const std::int64_t w = x0 >> 6;
  if (w != (x1 - 1) >> 6) return false;
  const std::uint64_t bits =
      (~std::uint64_t{0} << (x0 & 63)) & (~std::uint64_t{0} >> (63 - ((x1 - 1) & 63)));
  std::uint64_t free = ~row[w] & bits;
  row[w] |= bits;
  if (free == 0) return true;
  if (free == bits) {
    copy(x0, x1);
    return true;
  }
  while (free != 0) {
    const int a = std::countr_zero(free);
    const int e = std::countr_one(free >> a) + a;
    copy((w << 6) + a, (w << 6) + e);
    free &= e == 64 ? 0 : ~std::uint64_t{0} << e;
  }
  return true;
}

std::uint8_t* pixel(const Canvas& c, std::int64_t x, std::int64_t y) {
  return c.buffer.data() +
         (static_cast<std::size_t>(y) * c.width + static_cast<std::size_t>(x)) * 4;
}

// Writes the colour into `count` pixels from p.
void fill_pixels(std::uint8_t* p, std::size_t count, std::uint32_t colour) {
  const std::uint8_t word[4] = {
      static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
      static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
  for (std::size_t i = 0; i < count; ++i) std::memcpy(p + i * 4, word, 4);
}

// One sprite, walked after every sprite drawn later: its opaque runs write
// the pixels no later run covers and then cover them; its pixels that blend
// or remap are kept for the pass in draw order.
void take_sprite(Canvas& c, const Band& b, const PlacedSprite& p, CoverScratch& s) {
  const Sprite& sprite = *p.sprite;
  const std::int64_t x = p.left;
  const std::int64_t y = p.top;
  const std::int64_t width = c.width;
  if (x >= width || y >= b.bottom || x + sprite.width <= 0 || y + sprite.height <= b.top) return;
  const std::int64_t from = b.top - y;  // the sprite's rows in the band
  const std::int64_t rows = b.bottom - y;
  const std::size_t stride = std::size_t{sprite.width} * 4;
  const auto first_run = std::partition_point(sprite.runs.begin(), sprite.runs.end(),
                                              [from](const OpaqueRun& r) { return r.row < from; });
  for (auto it = first_run; it != sprite.runs.end() && it->row < rows; ++it) {
    const std::int64_t x0 = std::max<std::int64_t>(x + it->first, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + it->end, width);
    if (x0 >= x1) continue;
    const std::int64_t cy = y + it->row;
    const MaskRow row = mask_row(s, b, cy);
    std::uint8_t* dst = pixel(c, 0, cy);
    if (p.remap) {
      each_gap(row, x0, x1, [&](std::int64_t a, std::int64_t e) {
        for (std::int64_t k = a; k < e; ++k) s.kept.push_back({dst + k * 4, nullptr});
      });
      continue;
    }
    const std::uint8_t* src = sprite.pixels.data() + stride * static_cast<std::size_t>(it->row);
    const auto copy = [&](std::int64_t a, std::int64_t e) {
      std::memcpy(dst + a * 4, src + (a - x) * 4, static_cast<std::size_t>(e - a) * 4);
    };
    if (!copy_within_word(row, x0, x1, copy)) {
      each_gap(row, x0, x1, copy);
      cover(row, x0, x1);
    }
  }
  const auto first_partial =
      std::partition_point(sprite.partials.begin(), sprite.partials.end(),
                           [from](const PartialPixel& q) { return q.row < from; });
  for (auto it = first_partial; it != sprite.partials.end() && it->row < rows; ++it) {
    const std::int64_t cx = x + it->column;
    const std::int64_t cy = y + it->row;
    if (cx < 0 || cx >= width || is_covered(mask_row(s, b, cy), cx)) continue;
    const std::uint8_t* src = p.remap ? nullptr
                                      : sprite.pixels.data() +
                                            stride * static_cast<std::size_t>(it->row) +
                                            static_cast<std::size_t>(it->column) * 4;
    s.kept.push_back({pixel(c, cx, cy), src});
  }
}

// Writes the colour into the pixels [x0, x1) of row y that no run covers.
void clear_gaps(Canvas& c, const Band& b, CoverScratch& s, std::int64_t y, std::int64_t x0,
                std::int64_t x1, std::uint32_t colour) {
  std::uint8_t* dst = pixel(c, 0, y);
  each_gap(mask_row(s, b, y), x0, x1, [&](std::int64_t a, std::int64_t e) {
    fill_pixels(dst + a * 4, static_cast<std::size_t>(e - a), colour);
  });
}

// Clears the band's uncovered pixels: with the canvas's record, only those
// in tiles drawn since its last clear, unmarking the tiles whose every row
// the band holds, as canvas::clear does.
void clear_uncovered(Canvas& c, const Band& b, CoverScratch& s, std::uint32_t colour) {
  DrawnTiles* d = c.drawn;
  if (d == nullptr) {
    for (std::int64_t y = b.top; y < b.bottom; ++y) clear_gaps(c, b, s, y, 0, c.width, colour);
    return;
  }
  constexpr std::int64_t kTall = DrawnTiles::kTileHeight;
  constexpr std::int64_t kWide = DrawnTiles::kTileWidth;
  for (std::int64_t r = b.top / kTall; r * kTall < b.bottom; ++r) {
    std::uint8_t* marks = d->marks.data() + static_cast<std::size_t>(r) * d->columns;
    const std::int64_t tile_end = std::min<std::int64_t>((r + 1) * kTall, c.height);
    const std::int64_t y0 = std::max(r * kTall, b.top);
    const std::int64_t y1 = std::min(tile_end, b.bottom);
    const std::uint8_t left = y0 == r * kTall && y1 == tile_end ? 0 : 1;
    for (std::size_t t = 0; t < d->columns;) {
      if (marks[t] == 0) {
        ++t;
        continue;
      }
      std::size_t end = t;
      while (end < d->columns && marks[end] != 0) marks[end++] = left;
      const std::int64_t x0 = static_cast<std::int64_t>(t) * kWide;
      const std::int64_t x1 =
          std::min<std::int64_t>(static_cast<std::int64_t>(end) * kWide, c.width);
      for (std::int64_t y = y0; y < y1; ++y) clear_gaps(c, b, s, y, x0, x1, colour);
      t = end;
    }
  }
}

// The kept pixels in draw order: the last sprite's were kept first.
void apply_kept(CoverScratch& s, const SpriteSource& source) {
  for (auto it = s.kept.rbegin(); it != s.kept.rend(); ++it) {
    std::uint8_t* d = it->dst;
    if (it->src != nullptr) {
      canvas::blend_pixel(it->src, d);
      continue;
    }
    const std::uint32_t rgb = d[0] | (std::uint32_t{d[1]} << 8) | (std::uint32_t{d[2]} << 16);
    auto found = s.remapped.find(rgb);
    if (found == s.remapped.end()) {
      const std::uint32_t to = palette::remap_nearest(source.transforms.table, source.palette, rgb);
      found = s.remapped.emplace(rgb, to).first;
    }
    d[0] = static_cast<std::uint8_t>(found->second);
    d[1] = static_cast<std::uint8_t>(found->second >> 8);
    d[2] = static_cast<std::uint8_t>(found->second >> 16);
  }
}

constexpr std::int64_t kStripeRows = 4 * DrawnTiles::kTileHeight;

void draw_stripe(Canvas& canvas, const std::vector<PlacedSprite>& list, const SpriteSource& source,
                 std::uint32_t colour, CoverScratch& scratch, const Band& b) {
  scratch.mask.assign(static_cast<std::size_t>(b.bottom - b.top) * b.words, 0);
  scratch.kept.clear();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->top < b.bottom && it->bottom > b.top) take_sprite(canvas, b, *it, scratch);
  }
  clear_uncovered(canvas, b, scratch, colour);
  apply_kept(scratch, source);
}

}  // namespace

void draw_band(Canvas& canvas, const std::vector<PlacedSprite>& list, const SpriteSource& source,
               std::uint32_t colour, CoverScratch& scratch) {
  // A record of another buffer, size or colour: the whole canvas cleared
  // first, as canvas::clear does.
  canvas::settle(canvas, colour);
  const std::int64_t top = std::min(canvas.band_top, canvas.height);
  const std::int64_t bottom = std::min(canvas.band_bottom, canvas.height);
  const std::size_t words = (std::size_t{canvas.width} + 63) / 64;
  if (top >= bottom || words == 0) return;
  scratch.remapped.clear();  // the palette may differ from the last paint's
  // Stripes of whole tile rows, each drawn while it and its mask are in
  // the cache: over the whole canvas the mask's words missed the cache, and
  // each run waited for its word before it could copy.
  for (std::int64_t from = top; from < bottom;) {
    const std::int64_t to = std::min((from / kStripeRows + 1) * kStripeRows, bottom);
    draw_stripe(canvas, list, source, colour, scratch, {from, to, words});
    from = to;
  }
  // After every stripe's clear, which unmarks the tiles it clears.
  for (const PlacedSprite& p : list) {
    canvas::mark_drawn(canvas, p.left, p.top, std::int64_t{p.left} + p.sprite->width,
                       std::int64_t{p.top} + p.sprite->height);
  }
}

}  // namespace cover_draw
