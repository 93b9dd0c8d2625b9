#pragma once
// Canvases: a borrowed RGBA8 buffer with its size, and the primitive draws
// into it; the one blit path of the renderer and the tool. Every draw clips
// silently; nothing here fails on any position.
//
// Pixel (x, y) starts at byte (y * width + x) * 4 and holds R, G, B, A.
// Colours are passed as RGBA words: R in bits 0-7, G 8-15, B 16-23, A
// 24-31, so that the word stored little-endian lands as R, G, B, A
// (opaque black is 0xFF000000).

#include <cstdint>
#include <span>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/image.hpp"
#include "tqdata/src/palette.hpp"
#include "tqrender/src/sprite.hpp"

// Which tiles of one buffer have been drawn into since it was last cleared
// to `colour`, so that the next clear (canvas::clear) need not write the
// rest: past a few megabytes a whole clear pushes the canvas out of the
// cache before the draws that follow. The owner of the buffer keeps it
// between frames and lends it with each Canvas; every draw of this module
// marks it. Writing into such a buffer any other way, or a record made for
// another buffer, size or colour, calls for a whole clear (canvas::forget).
struct DrawnTiles {
  static constexpr std::uint32_t kTileWidth = 32;  // pixels
  static constexpr std::uint32_t kTileHeight = 8;  // rows

  const std::uint8_t* buffer = nullptr;  // none: nothing is known
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t colour = 0;
  std::uint32_t columns = 0;        // tiles a row of tiles
  std::vector<std::uint8_t> marks;  // 1: drawn; rows of tiles from the top
};

// A short-lived view of a caller's buffer; it never owns, grows or frees it.
struct Canvas {
  std::span<std::uint8_t> buffer;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  DrawnTiles* drawn = nullptr;  // the buffer's record of drawn tiles, when kept
  // Draws and clears touch only the rows [band_top, band_bottom): a painter
  // may clear and draw a large canvas a band at a time, each band while it
  // is in the cache.
  std::uint32_t band_top = 0;
  std::uint32_t band_bottom = UINT32_MAX;
  // Draws touch only the columns [clip_left, clip_right): a paint that
  // redraws a few tiles of the last frame draws each sprite into them alone.
  // Clears and fills ignore them.
  std::uint32_t clip_left = 0;
  std::uint32_t clip_right = UINT32_MAX;
  // Which sprite drew each pixel last, when the buffer's owner keeps it: a
  // word a pixel, laid out as the pixels. Every draw writes `owner` (below
  // 2^31, bit 0 clear) under what it draws, with bit 0 set where it blended
  // or remapped what lay there; every clear and fill writes 0. Such a
  // canvas has no record of drawn tiles.
  std::uint32_t* owners = nullptr;
  std::uint32_t owner = 0;
};

namespace canvas {

// The buffer must hold exactly width * height * 4 bytes; any other length is
// the error "canvas buffer size mismatch".
ErrorResult<Canvas> make(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height);
// A view of the picture, drawn into in place.
ErrorResult<Canvas> make(RgbaImage& picture);

void put_pixel(Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour);
// Writes the colour into every complete 4-byte group of the buffer.
void fill(Canvas& canvas, std::uint32_t colour);
// The canvas's band in the colour, as fill leaves it; with a record of this
// canvas cleared to the same colour, only the tiles drawn since are
// written. The record then describes the band in this colour, undrawn (a
// record that does not describe the canvas clears it whole, every band).
void clear(Canvas& canvas, std::uint32_t colour);
// The pixels [x0, x1) x [y0, y1), clipped to the canvas, in the colour;
// the record of drawn tiles is not told.
void fill_rect(Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
               std::uint32_t colour);
// Makes the canvas's record describe it in the colour, clearing it whole
// when the record is of another buffer, size or colour; nothing without a
// record. Bands of whole rows of tiles may then be cleared and drawn by
// several threads at once, each its own.
void settle(Canvas& canvas, std::uint32_t colour);
// The next clear with this record writes the whole canvas.
void forget(DrawnTiles& drawn);
// Records the pixels [x0, x1) x [y0, y1), clipped to the canvas, as drawn:
// what a draw that writes the buffer itself calls, so that the next clear
// takes them back.
void mark_drawn(const Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                std::int64_t y1);

// The sprite's top-left pixel at (x, y): opaque runs are copied, partial
// pixels blended over the canvas.
void draw_sprite(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y);

// A picture's owners as a draw over them reads them: the words, laid out as
// the canvas drawn into, and the lowest of each block of 8 of a row (an
// owner with bit 0 set counting as 0), so that a run under its blocks'
// every owner is passed over without reading them. The blocks are those of
// the store the words lie in, rows of `width` words: the picture's top-left
// word lies at (first_column, first_row) of it, so that a row of the
// picture may end on the store's next row. A block keeps only the top 16
// bits of its lowest owner (owners lie below 2^31), which halves what a
// band's runs read; a run whose blocks are not above it by those bits is
// tested pixel by pixel, as one over a lower owner is.
struct OwnerPlane {
  static constexpr std::uint32_t kBlock = 8;
  static constexpr std::uint32_t kCoarse = 15;  // the bits of an owner a block drops
  const std::uint32_t* owners = nullptr;
  const std::uint16_t* lowest = nullptr;  // by block, rows of them from the store's top
  std::uint32_t columns = 0;              // blocks a row
  std::uint32_t width = 0;                // words a row of the store, the canvas's width
  std::uint32_t first_row = 0;
  std::uint32_t first_column = 0;
};

// The lowest owners, shifted right by OwnerPlane::kCoarse, of the blocks
// that the pixels [x0, x1) x [y0, y1) of the canvas touch, into `lowest`
// (blocks of OwnerPlane::kBlock words of a row, rows of them, sized for the
// canvas).
void find_lowest_owners(const Canvas& canvas, std::span<std::uint16_t> lowest, std::int64_t x0,
                        std::int64_t y0, std::int64_t x1, std::int64_t y1);

// A sprite drawn as draw_sprite draws it but only onto the pixels whose
// owner in the plane (laid out as the canvas) is below `owner` (below 2^31,
// bit 0 clear), in two halves: gather_over adds the runs and partial pixels
// that may show to `out` (those under every owner of their blocks are left
// out) and asks for the owners they read; draw_gathered draws them, once
// those owners had time to come. False when a pixel was left under one that
// a blend or a remap drew: what lies beneath such a pixel is not known, so
// the caller draws that area anew. With `hidden_floor`, the least of the
// blocks' lowest owners (as they keep them) under the runs passed over is
// brought down to there: every owner under them lies at or above it.
struct PendingRun {
  const std::uint8_t* src;  // the first sprite pixel
  std::size_t at;           // the first canvas pixel
  std::size_t count;        // pixels of an opaque run; 0: one partial pixel
};
// Where a sprite's lists of runs and partial pixels were left by the
// gather over one band: the next band below takes them up there instead of
// searching for its first row. Checked before it is used: a cursor left by
// another sprite or band only costs the search.
struct SpriteCursor {
  std::uint32_t run = 0;
  std::uint32_t partial = 0;
};
void gather_over(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y,
                 const OwnerPlane& plane, std::uint32_t owner, std::vector<PendingRun>& out,
                 SpriteCursor& cursor, std::uint16_t* hidden_floor = nullptr);
bool draw_gathered(Canvas& canvas, std::span<const PendingRun> runs, const OwnerPlane& plane,
                   std::uint32_t owner);

// How the tool's pictures place a sprite: only its first `columns` columns
// and `rows` rows, and its partial pixels of alpha `min_alpha` or more copied
// as they are (those below left out) instead of blended. Pixels of alpha 0
// are never drawn.
struct Stamp {
  std::uint8_t min_alpha = 1;
  std::uint32_t columns = UINT32_MAX;
  std::uint32_t rows = UINT32_MAX;
};

// The sprite's top-left pixel at (x, y): opaque runs copied as by
// draw_sprite, partial pixels by the stamp's rule.
void stamp_sprite(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y,
                  const Stamp& stamp);

// Replaces the colour of every canvas pixel under a visible sprite pixel by
// the colour-transform image of its nearest palette colour; alpha is kept.
void draw_remapped(Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y,
                   const Palette& palette, const ColourTransforms& transforms);

// Asks for the cache lines of the bytes [from, from + bytes), to be read
// soon. Inline: the gather asks for each run's owners.
inline void prefetch_span(const void* from, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(from);
  for (std::uintptr_t line = start & ~std::uintptr_t{63}; line < start + bytes; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// One source pixel (s) over one canvas pixel (d), both 4 bytes; the result
// is written into d. Each colour channel becomes (s * a + d * (255 - a)) /
// 255 and the alpha a + d's alpha * (255 - a) / 255, remainders dropped, so
// an opaque source replaces d exactly.
void blend_pixel(const std::uint8_t* s, std::uint8_t* d);

}  // namespace canvas
