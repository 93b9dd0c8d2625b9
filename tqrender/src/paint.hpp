#pragma once
// Painting the world view of one World into a canvas: the rectangles brought
// up to date, the visible items put into draw order, and each item's sprite
// and the overlay an actor may carry blitted at its projected point.

#include <cstdint>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/kept_paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/sprite_cache.hpp"

namespace painter {

// The projected point of an item at sprite scale s, before the camera: an
// actor's position moves by its smooth-move offset and is scaled before the
// divisions; any other item's is projected first and scaled after, so the
// two differ by the truncation.
ScreenPoint item_point(const World& w, std::uint32_t index, std::int64_t scale);

// Clears the canvas to opaque black (with the canvas's record of drawn
// tiles, only what was drawn since its last clear) and draws the World's
// visible items with the canvas's top-left pixel at the unscaled screen
// point (camera_x, camera_y). The cache's scale is the view's sprite scale.
// A canvas of several megabytes may be cleared and drawn by several threads,
// in bands of its rows, with the same result: as many as gave the fastest
// frames lately, one where the machine is too busy for more to pay. With a
// record of what the last paint left in this buffer (`kept`), only what
// changed since is drawn again (kept_paint.hpp), with the same result; a
// view much of whose scenery animates goes through the painter's picture of
// its still sprites (still_layer.hpp).
void paint(Painter& p, const WorldData& data, const SpriteSource& source, World& w,
           SpriteCache& cache, std::int32_t camera_x, std::int32_t camera_y, Canvas& canvas,
           const PaintOptions& options, KeptPaint* kept = nullptr);

// The most threads a paint uses from now on, whatever the canvas's size
// (2 and up let every canvas have that many, if they paint it faster than
// fewer); 0 as the canvas's size and the CPUs the process may run on allow,
// the default.
void limit_threads(unsigned most);

}  // namespace painter
