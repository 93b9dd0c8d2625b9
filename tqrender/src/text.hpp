#pragma once
// Pictures and plain rectangles on a canvas at an integer scale: rendered
// text, gump and menu art, highlight boxes. Positions and rectangles are in
// unscaled units; every pixel is clipped against the canvas, nothing fails.

#include <cstdint>

#include "tqdata/src/image.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/screen_rects.hpp"

namespace text {

// Every pixel of alpha above 0 becomes a scale × scale block of its colour,
// made opaque; nothing for a scale of 0 or less.
void draw_scaled(Canvas& canvas, std::int32_t scale, const RgbaImage& image, std::int32_t x,
                 std::int32_t y);
// Unscaled, each pixel blended over the canvas by its alpha.
void draw_blended(Canvas& canvas, const RgbaImage& image, std::int32_t x, std::int32_t y);
// As draw_scaled, over a one-pixel black outline on the four sides of every
// drawn pixel.
void draw_outlined(Canvas& canvas, std::int32_t scale, const RgbaImage& image, std::int32_t x,
                   std::int32_t y);
// Sets every pixel of the scaled rectangle to the colour word.
void fill_rect(Canvas& canvas, std::int32_t scale, const ScreenRect& rect, std::uint32_t colour);
// A third of the brightness; a transparent pixel becomes translucent black.
void dim_rect(Canvas& canvas, std::int32_t scale, const ScreenRect& rect);

}  // namespace text
