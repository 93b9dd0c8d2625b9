#pragma once
// Painting a view much of whose scenery animates. Flames and water take
// another frame every tick or few all over such a view, so the kept paint
// of the whole picture finds most of its tiles changed each frame and draws
// their pixels five or six times over. Here the still sprites are kept in a
// picture of their own, repainted as the kept paint repaints (only what
// changed), with the key of the sprite that drew each pixel last kept
// beside it; keys rise along the draw order, and a sprite whose pixels are
// kept keeps its key. A frame copies that picture and draws the animated
// sprites over it, each pixel only where the sprite's key is above the one
// kept there; where a blended or remapped still pixel lies over an animated
// one, that sprite's area is drawn whole. Which pixels of an animated
// sprite show is found once and drawn from while it holds
// (shown_sprites.hpp). The picture is the one a whole paint gives, byte for
// byte.

#include <cstdint>
#include <vector>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/kept_paint.hpp"
#include "tqrender/src/paint_scratch.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqrender/src/shown_sprites.hpp"

// An animated sprite of a band with runs that may show: they end before
// `end` in the band's gathered runs; or, with `shown`, drawn from what was
// found of it before.
struct PendingSprite {
  const PlacedSprite* sprite = nullptr;
  std::size_t end = 0;
  std::size_t at = 0;  // its position in the list
  ShownFrame* shown = nullptr;
};

struct StillLayer {
  // Keys lie in [1, kTop); 0 is the cleared canvas's.
  static constexpr std::uint32_t kTop = 1u << 30;

  bool on = false;          // the last paint went through the layer
  std::uint32_t width = 0;  // of the picture
  std::uint32_t height = 0;
  // The picture lies in a store of rows as wide as it with room above and
  // below, from the pixel `origin` on; a step of the view moves the origin
  // instead of the pixels (a row of the picture then ends on the store's
  // next row), and the pixels move only when the origin would leave the
  // store.
  std::uint32_t rows = 0;             // of the store
  std::size_t origin = 0;             // pixels before the picture's first
  std::vector<std::uint8_t> pixels;   // the store of the still sprites' picture, RGBA
  std::vector<std::uint32_t> owners;  // by pixel: canvas owners (canvas.hpp)
  std::vector<std::uint16_t> lowest;  // by block of the store: canvas::OwnerPlane::lowest
  KeptPaint kept;                     // the record of `pixels`
  ShownSprites shown;                 // what of the animated sprites shows over it
  std::vector<PlacedSprite> still;    // the still sprites of the list, in order
  std::vector<std::uint32_t> at;      // by still sprite: its position in the list
  // Working lists: the keys kept by position in the list (0: none), the
  // animated sprites that meet each band of rows the frame is composed in
  // (band b's from band_starts[b]), a band's runs that may show and the
  // sprites they are of (each sprite's end in `pending`), where each
  // sprite's gather was left by position in the list, its finding in
  // `shown` and where the band below takes that up, the areas to draw
  // whole, the lists that draws them.
  std::vector<std::uint32_t> fixed;
  std::vector<const PlacedSprite*> animated;
  std::vector<std::uint32_t> band_starts;
  std::vector<canvas::PendingRun> pending;
  std::vector<PendingSprite> pending_ends;
  std::vector<canvas::SpriteCursor> cursors;
  std::vector<ShownFrame*> found;
  std::vector<std::uint32_t> found_next;
  std::vector<ScreenRect> redo;
  KeptPaint redo_lists;
};

namespace still_layer {

// Whether the list is best painted through the layer: one sprite in 16 or
// more animated (one in 32 while the layer is on, so that a view at the
// edge does not switch every frame), none of them remapped. Records the
// answer.
bool wanted(StillLayer& layer, const std::vector<PlacedSprite>& list);

// The canvas of the layer's picture, sized as `like`, with its owners; the
// still sprites of the list into layer.still. A new size leaves the
// picture unknown to the layer's record.
Canvas still_canvas(StillLayer& layer, const Canvas& like, const std::vector<PlacedSprite>& list);

// The picture moved by the view's step, as kept_paint::finish would move
// it, by moving the origin: the canvas of the picture at its new place. The
// pixels the step uncovers are left as they were, for the repaint. When
// the pixels move, every block's lowest owner is found again.
Canvas step(StillLayer& layer, std::int64_t dx, std::int64_t dy);

// Finds the lowest owners of the blocks of the picture's tiles that its
// last paint drew; after a whole paint, all of them.
void find_lowest(StillLayer& layer, bool whole);

// Gives every sprite of the list and of layer.still its key. With `kept`
// (kept_paint::plan allowed a repaint of the picture), the sprites whose
// pixels it keeps keep their keys and true; false, every key given anew,
// when there is no room between them, or without `kept`: the picture must
// then be painted whole.
bool give_keys(StillLayer& layer, std::vector<PlacedSprite>& list, bool kept);

// The canvas (its record of drawn tiles forgotten) becomes the layer's
// picture with the list's animated sprites drawn over it: the picture of
// the whole list. The layer's picture must be that of its still sprites,
// seen from the camera (the canvas's top-left pixel on the screen's
// plane); `kept`: repainted from the last composition's by its record.
void compose(StillLayer& layer, Canvas& canvas, const std::vector<PlacedSprite>& list,
             const SpriteSource& source, std::int64_t camera_x, std::int64_t camera_y, bool kept);

}  // namespace still_layer
