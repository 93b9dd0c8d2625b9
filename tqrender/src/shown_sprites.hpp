#pragma once
// What of each animated sprite shows over the still layer's picture. A
// flame or a wave steps through a few frames in one place, and the still
// sprites about it keep their pixels and keys from frame to frame while the
// view stands or walks (the picture moves with the view, not under the
// item). So which of a frame's pixels show there is found once from the
// owners under them, and the frame is drawn from that finding afterwards
// without reading an owner. A finding holds while the sprite, its place on
// the picture, the owners under it and the sprite's key among them stay the
// same: it is dropped where the still picture is repainted, for every item
// after a whole paint, and for an item missing from a composition.
//
// A finding knows its frame by the sprite's key, never by the sprite: the
// cache may let a sprite go between two paints and make it again elsewhere
// (or in the same place) when it is next asked for. Sprites of one key are
// the same picture while the cache's generation stands, which the kept
// paint's view already checks, so a finding holds for the sprite made again
// and is always drawn from the pixels of the sprite placed now.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/kept_paint.hpp"
#include "tqrender/src/paint_scratch.hpp"
#include "tqrender/src/sprite_cache.hpp"

// Pixels of one row of a sprite that show: a run copied, or half-see-through
// pixels blended one by one.
struct ShownPiece {
  std::uint16_t row = 0;  // of the sprite
  std::uint16_t column = 0;
  std::uint16_t count = 0;
  bool blend = false;
};

// One frame of an animated item at one place, as found over the owners.
// Its sprite's key is ShownItem::keys at the same place.
struct ShownFrame {
  std::int64_t x = 0;  // its top-left pixel on the screen's plane: the canvas's plus the camera
  std::int64_t y = 0;
  // The drawing owners (key << 1) that leave every pixel on the same side
  // of the owner under it: [least, most].
  std::uint32_t least = 0;
  std::uint32_t most = UINT32_MAX;
  bool soft = false;               // a pixel left under one that a blend or a remap drew
  bool complete = false;           // made whole; else being made by a composition's bands
  std::size_t counted = 0;         // of the pieces' room, in ShownSprites::pieces
  std::vector<ShownPiece> pieces;  // row by row once complete
};

// An animated item's frames found so far, and the area they cover on the
// screen's plane.
struct ShownItem {
  static constexpr std::size_t kMostFrames = 16;

  std::uint32_t item = 0;     // World index
  std::uint64_t checked = 0;  // the composition that last found its area unchanged
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::array<SpriteKey, kMostFrames> keys{};  // the frames' sprites
  std::size_t count = 0;  // frames[0, count) are its; the rest kept for the next ones
  std::vector<ShownFrame> frames;
};

struct ShownSprites {
  static constexpr std::size_t kMostPieces = std::size_t{1} << 21;  // 16 MB of pieces
  static constexpr std::size_t kSpareSlots = 4096;

  std::uint64_t compositions = 0;
  std::size_t pieces = 0;  // room for them in every item's frames, kept or not

  std::vector<std::uint32_t> slot_of;   // by World index: the item's slot + 1; 0: none
  std::vector<ShownItem> slots;         // in the order their items were first met
  std::vector<std::uint32_t> animated;  // working list: positions of the animated sprites
};

namespace shown_sprites {

// The findings for the list's animated sprites at their places on the
// canvas, into `found` by position in the list: one that holds (complete),
// or an empty one for the composition's bands to make (shown_sprites::add,
// then shown_sprites::finish); null for a still sprite or one not wholly
// inside the canvas. `kept`: the still picture was repainted from the last
// composition's, only the tiles `repaint` lists drawn again; otherwise
// nothing found before holds. An item's area is checked against those
// tiles every composition it is in, wherever it lies. The camera is the
// canvas's top-left pixel on the screen's plane.
void find_all(ShownSprites& shown, const std::vector<PlacedSprite>& list, const Canvas& canvas,
              const KeptPaint& repaint, std::int64_t camera_x, std::int64_t camera_y, bool kept,
              std::vector<ShownFrame*>& found);

// Adds to a finding being made the pieces of a band's runs of the sprite
// that canvas::gather_over gathered over the plane; and the least owner (as
// blocks keep them) under the runs it passed over.
void add(ShownFrame& f, const PlacedSprite& s, std::span<const canvas::PendingRun> runs,
         const canvas::OwnerPlane& plane);
void add_hidden(ShownFrame& f, std::uint16_t floor);

// The finding made: its pieces put row by row, counted against the
// budget.
void finish(ShownSprites& shown, ShownFrame& f);

// Draws the finding's pieces from `from` on that lie above the canvas's
// band bottom, the sprite placed as `s`: where the next band takes up.
std::size_t draw(Canvas& canvas, const ShownFrame& f, const PlacedSprite& s, std::size_t from);

}  // namespace shown_sprites
