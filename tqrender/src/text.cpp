/*
 * Draws images and rectangles straight into the canvas's RGBA bytes. Scaled drawing, outlines and
 * fills turn unscaled units into pixel ranges and, like dimming, end in one clipped loop, which
 * marks the area as drawn before it touches a pixel. Blended drawing works at canvas resolution,
 * so it does its own marking and clipping. Coordinates are widened to 64 bits before they are
 * added or multiplied, so large positions do not overflow 32 bits.
 */
#include "tqrender/src/text.hpp"

#include <algorithm>

namespace text {

namespace {

using I64 = std::int64_t;

// Calls f(pixel) for every canvas pixel of columns [x0, x1) and rows
// [y0, y1), clipped to the canvas.
template <class F>
void each_pixel(Canvas& c, I64 x0, I64 y0, I64 x1, I64 y1, F&& f) {
  x0 = std::max<I64>(x0, 0);
  y0 = std::max<I64>(y0, 0);
  x1 = std::min<I64>(x1, c.width);
  y1 = std::min<I64>(y1, c.height);
  canvas::mark_drawn(c, x0, y0, x1, y1);
  for (I64 row = y0; row < y1; ++row) {
    // The clip above must come first: it makes x0 and row non-negative, which this unsigned offset
    // relies on.
    std::uint8_t* p = c.buffer.data() + (static_cast<std::size_t>(row) * c.width + x0) * 4;
    for (I64 col = x0; col < x1; ++col, p += 4) f(p);
  }
}

// Writes the colour over the canvas columns [x0, x1) and rows [y0, y1),
// clipped.
void fill_block(Canvas& c, I64 x0, I64 y0, I64 x1, I64 y1, std::uint32_t colour) {
  each_pixel(c, x0, y0, x1, y1, [colour](std::uint8_t* p) {
    // The lowest byte of the word is red and the highest alpha, so 0xFF000000 is written as 0, 0,
    // 0, 255: opaque black.
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
    p[3] = static_cast<std::uint8_t>(colour >> 24);
  });
}

// The image's pixel (i, j), or null past its bytes.
const std::uint8_t* pixel(const RgbaImage& image, I64 i, I64 j) {
  if (i < 0 || j < 0 || i >= image.width || j >= image.height) return nullptr;
  const std::size_t at =
      (static_cast<std::size_t>(j) * image.width + static_cast<std::size_t>(i)) * 4;
  // The size check covers an image whose bytes are fewer than its width and height promise; the
  // pixels lacking are skipped like transparent ones.
  return at + 4 <= image.pixels.size() ? image.pixels.data() + at : nullptr;
}

bool inked(const RgbaImage& image, I64 i, I64 j) {
  const std::uint8_t* p = pixel(image, i, j);
  return p != nullptr && p[3] != 0;
}

// At scale 3, x = 2 covers canvas columns 6 to 8.
void block(Canvas& c, I64 s, I64 x, I64 y, std::uint32_t colour) {
  fill_block(c, s * x, s * y, s * (x + 1), s * (y + 1), colour);
}

}  // namespace

void draw_scaled(Canvas& canvas, std::int32_t scale, const RgbaImage& image, std::int32_t x,
                 std::int32_t y) {
  if (scale <= 0) return;
  for (I64 j = 0; j < image.height; ++j) {
    for (I64 i = 0; i < image.width; ++i) {
      const std::uint8_t* p = pixel(image, i, j);
      if (p == nullptr || p[3] == 0) continue;
      const std::uint32_t colour =
          p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | 0xFF000000u;
      block(canvas, scale, x + i, y + j, colour);
    }
  }
}

void draw_blended(Canvas& canvas, const RgbaImage& image, std::int32_t x, std::int32_t y) {
  canvas::mark_drawn(canvas, x, y, I64{x} + image.width, I64{y} + image.height);
  for (I64 j = 0; j < image.height; ++j) {
    const I64 row = y + j;
    if (row < 0 || row >= canvas.height) continue;
    for (I64 i = 0; i < image.width; ++i) {
      const I64 col = x + i;
      const std::uint8_t* s = pixel(image, i, j);
      if (s == nullptr || s[3] == 0 || col < 0 || col >= canvas.width) continue;
      // An opaque pixel comes out of the blend exactly as it went in.
      canvas::blend_pixel(
          s, canvas.buffer.data() + (static_cast<std::size_t>(row) * canvas.width + col) * 4);
    }
  }
}

void draw_outlined(Canvas& canvas, std::int32_t scale, const RgbaImage& image, std::int32_t x,
                   std::int32_t y) {
  if (scale <= 0) return;
  // Starts one before the image and ends one past it, since ink on the image's edge has its
  // outline outside.
  for (I64 j = -1; j <= I64{image.height}; ++j) {
    for (I64 i = -1; i <= I64{image.width}; ++i) {
      if (inked(image, i, j)) continue;
      // Diagonal neighbours do not count: a lone inked pixel gets four blocks, and the corners
      // stay untouched.
      if (inked(image, i - 1, j) || inked(image, i + 1, j) || inked(image, i, j - 1) ||
          inked(image, i, j + 1)) {
        block(canvas, scale, x + i, y + j, 0xFF000000u);
      }
    }
  }
  draw_scaled(canvas, scale, image, x, y);
}

void fill_rect(Canvas& canvas, std::int32_t scale, const ScreenRect& rect, std::uint32_t colour) {
  const I64 s = scale;
  fill_block(canvas, s * rect.x, s * rect.y, s * (I64{rect.x} + rect.w), s * (I64{rect.y} + rect.h),
             colour);
}

void dim_rect(Canvas& canvas, std::int32_t scale, const ScreenRect& rect) {
  const I64 s = scale;
  each_pixel(canvas, s * rect.x, s * rect.y, s * (I64{rect.x} + rect.w), s * (I64{rect.y} + rect.h),
             [](std::uint8_t* p) {
               p[0] = static_cast<std::uint8_t>(p[0] / 3);
               p[1] = static_cast<std::uint8_t>(p[1] / 3);
               p[2] = static_cast<std::uint8_t>(p[2] / 3);
               // Shrinks the distance to opaque to a third: alpha 0 becomes 170, and 255 stays
               // 255.
               p[3] = static_cast<std::uint8_t>(255 - (255 - p[3]) / 3);
             });
}

}  // namespace text
