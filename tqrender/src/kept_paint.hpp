#pragma once
// Repainting only what changed. A paint into a buffer its owner keeps from
// one frame to the next remembers the sprites it drew there; the next paint
// moves the pixels by the camera's step and clears and draws again only
// the tiles that need it: the strips the step uncovered, and where a sprite
// was added, taken away, moved, changed its picture or changed its place in
// the draw order against the others. Every other pixel shows the same
// sprites in the same order as before, so the picture is the one a whole
// paint gives, byte for byte. A walking Avatar in a crowded view changes a
// few percent of the canvas a frame, and the whole paint drew every pixel
// five or six times over.

#include <cstdint>
#include <vector>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint_scratch.hpp"
#include "tqrender/src/sprite_cache.hpp"

// What decides the pixels besides the sprites drawn: the canvas's top-left
// pixel in scaled screen pixels, the cache that made the sprites, and the
// colours the shimmer is remapped through.
struct KeptPaintView {
  std::int64_t camera_x = 0;
  std::int64_t camera_y = 0;
  std::uint32_t scale = 1;
  std::uint64_t cache_generation = 0;
  const void* cache = nullptr;
  const void* palette = nullptr;
  const void* transforms = nullptr;

  bool same_source(const KeptPaintView& o) const {
    return scale == o.scale && cache_generation == o.cache_generation && cache == o.cache &&
           palette == o.palette && transforms == o.transforms;
  }
};

// The owner's record of its buffer, kept beside it. Writing into the buffer
// any other way calls for kept_paint::forget.
struct KeptPaint {
  static constexpr std::uint32_t kTile = 16;  // pixels a side

  // The buffer and view the last paint drew; none: nothing is known.
  const std::uint8_t* buffer = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  KeptPaintView view;
  std::vector<PlacedSprite> drawn;  // its sprites in draw order; their pointers are stale

  // Working lists, kept so that a steady frame allocates nothing.
  std::vector<std::uint32_t> where;  // by item index * 2 + overlay: position in `drawn` + 1
  std::vector<std::uint8_t> dirty;   // by tile, rows of tiles from the top
  std::uint32_t columns = 0;         // tiles a row
  // The sprites whose pixels a repaint keeps: their positions in `drawn`
  // and, pair by pair, in the new list, in the new draw order.
  std::vector<std::uint32_t> matched;
  std::vector<std::uint32_t> matched_at;
  std::int64_t step_x = 0;  // the camera's step the plan found
  std::int64_t step_y = 0;
  std::vector<std::uint32_t> tails;  // the order's longest rising run, then its members
  std::vector<std::uint32_t> previous;
  std::vector<std::uint32_t> run_starts;  // by tile row: runs[run_starts[r] .. run_starts[r + 1])
  std::vector<std::uint32_t> runs;        // [first tile, end tile) pairs
  std::uint64_t repaints = 0;             // paints that redrew only what changed
};

namespace kept_paint {

// Brings the canvas from what the record says it holds to the picture of
// `list` seen from `view`, redrawing only what changed, and true; false,
// with the canvas untouched, when the record does not describe this canvas
// or so much changed that a whole paint costs less. The canvas's record of
// drawn tiles, if any, is kept up to date in place and forgotten when the
// view moved.
bool repaint(KeptPaint& kept, Canvas& canvas, const std::vector<PlacedSprite>& list,
             const KeptPaintView& view, const SpriteSource& source);

// The two halves of repaint: whether the canvas may be repainted (nothing
// changed yet), with the tiles to redraw marked and the pairs kept in
// `matched`; then the repaint that plan allowed. Finish moves the pixels
// by the plan's step, unless the caller moved them (a store whose start
// moves with the view) and passes the canvas at its new start.
enum class Step { kMoveHere, kMoved };
bool plan(KeptPaint& kept, const Canvas& canvas, const std::vector<PlacedSprite>& list,
          const KeptPaintView& view);
void finish(KeptPaint& kept, Canvas& canvas, const std::vector<PlacedSprite>& list,
            const SpriteSource& source, Step step = Step::kMoveHere);

// Whether the canvas already shows the list from the view: the record's
// last picture, nothing changed since.
bool holds(KeptPaint& kept, const Canvas& canvas, const std::vector<PlacedSprite>& list,
           const KeptPaintView& view);

// Takes the list of the picture now in the canvas, leaving the last one's
// entries in its place for the caller to reuse.
void remember(KeptPaint& kept, const Canvas& canvas, std::vector<PlacedSprite>& list,
              const KeptPaintView& view);

// The buffer's pixels are no longer what the record says.
void forget(KeptPaint& kept);

// One placed sprite into the canvas; the shimmer remaps what lies under it.
// Where the canvas keeps owners, the sprite's key goes under its pixels.
void draw_placed(Canvas& canvas, const PlacedSprite& sprite, const SpriteSource& source);

// Clears the tiles the rectangles (canvas pixels) touch and draws into them
// every sprite of the list that meets them, in order: the picture a whole
// paint of the list gives there. `k` lends its working lists and is no
// record of this canvas afterwards.
void redraw_rects(KeptPaint& k, Canvas& canvas, const std::vector<PlacedSprite>& list,
                  const std::vector<ScreenRect>& rects, const SpriteSource& source);

}  // namespace kept_paint
