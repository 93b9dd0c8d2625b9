#pragma once
// Drawing a paint's sprites so that each canvas pixel is written about once.
// In a crowded view every pixel is drawn five or six times, and all but the
// last opaque write are lost. So the sprites are walked from the last drawn
// to the first over a mask of the pixels later opaque runs already cover:
// each opaque run writes only its uncovered pixels, and the pixels that
// depend on what lies beneath (partial alpha, the shimmer's remap) are kept
// aside in a list. Then the pixels no opaque run covers are cleared, and the
// kept pixels are applied in draw order over them: the same picture, pixel
// for pixel, as drawing every sprite whole in order over a cleared canvas.

#include <cstdint>
#include <vector>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint_scratch.hpp"
#include "tqrender/src/sprite_cache.hpp"

namespace cover_draw {

// Clears the canvas's band to `colour` and draws the sprites into it in
// order, with the same pixels and the same record of drawn tiles as
// canvas::clear followed by each sprite's draw_sprite (draw_remapped for a
// remapped one).
void draw_band(Canvas& canvas, const std::vector<PlacedSprite>& list, const SpriteSource& source,
               std::uint32_t colour, CoverScratch& scratch);

}  // namespace cover_draw
