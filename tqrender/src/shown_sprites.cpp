#include "tqrender/src/shown_sprites.hpp"

#include <algorithm>
#include <cstring>

namespace shown_sprites {

namespace {

// Whether the repaint drew a tile that the canvas pixels [x0, x1) x
// [y0, y1) touch.
bool repainted(const KeptPaint& k, std::int64_t x0, std::int64_t y0, std::int64_t x1,
               std::int64_t y1) {
  constexpr std::int64_t kTile = KeptPaint::kTile;
  const auto rows = static_cast<std::int64_t>(k.run_starts.size()) - 1;
  x0 = std::max<std::int64_t>(x0, 0);
  y0 = std::max<std::int64_t>(y0, 0);
  if (x0 >= x1 || y0 >= y1 || rows <= 0) return false;
  const std::int64_t t0 = x0 / kTile;
  const std::int64_t t1 = (x1 - 1) / kTile + 1;
  const std::int64_t r1 = std::min(rows, (y1 - 1) / kTile + 1);
  for (std::int64_t r = y0 / kTile; r < r1; ++r) {
    // A row's runs lie left to right.
    for (std::uint32_t q = k.run_starts[r]; q < k.run_starts[r + 1] && k.runs[2 * q] < t1; ++q) {
      if (k.runs[2 * q + 1] > t0) return true;
    }
  }
  return false;
}

// The item's frames are forgotten; their lists are kept for the next ones,
// so that a view where whole paints come and go does not allocate anew.
void drop(ShownItem& item) { item.count = 0; }

// A frame at (x, y), empty, its list kept.
void restart(ShownFrame& f, std::int64_t x, std::int64_t y) {
  f.pieces.clear();
  f = {.x = x, .y = y, .counted = f.counted, .pieces = std::move(f.pieces)};
}

void add_piece(ShownFrame& f, std::size_t row, std::size_t column, std::size_t count, bool blend) {
  if (!f.pieces.empty()) {
    ShownPiece& last = f.pieces.back();
    if (last.row == row && last.blend == blend && last.column + last.count == column) {
      last.count = static_cast<std::uint16_t>(last.count + count);
      return;
    }
  }
  f.pieces.push_back({static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column),
                      static_cast<std::uint16_t>(count), blend});
}

// The pixels [first, first + count) of a row of the sprite, over the owners
// from `under` on. Most runs show whole or not at all, which the least and
// the most of the owners under them tell.
void add_row(ShownFrame& f, std::uint32_t owner, const std::uint32_t* under, std::size_t row,
             std::size_t first, std::size_t count, bool blend) {
  std::uint32_t low = UINT32_MAX;
  std::uint32_t high = 0;
  std::uint32_t all = 0;
  for (std::size_t i = 0; i < count; ++i) {
    low = std::min(low, under[i]);
    high = std::max(high, under[i]);
    all |= under[i];
  }
  if (high < owner) {
    f.least = std::max(f.least, high + 1);
    return add_piece(f, row, first, count, blend);
  }
  if (low >= owner) {
    f.most = std::min(f.most, low);
    f.soft = f.soft || (all & 1) != 0;
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t u = under[i];
    if (owner > u) {
      f.least = std::max(f.least, u + 1);
      continue;
    }
    f.most = std::min(f.most, u);
    f.soft = f.soft || (u & 1) != 0;
    if (i > start) add_piece(f, row, first + start, i - start, blend);
    start = i + 1;
  }
  if (count > start) add_piece(f, row, first + start, count - start, blend);
}

// The item's frame of the sprite at (x, y) on the screen's plane, or a new
// one not yet made, its area added to the item's.
ShownFrame& frame_of(ShownItem& item, const PlacedSprite& s, std::int64_t x, std::int64_t y) {
  const SpriteKey key{s.shape, s.frame, s.mirrored};
  // The keys are looked through first: they lie beside the item.
  for (std::size_t at = 0; at < item.count; ++at) {
    ShownFrame& f = item.frames[at];
    if (item.keys[at] == key && f.x == x && f.y == y) return f;
  }
  if (item.count >= ShownItem::kMostFrames) drop(item);
  if (item.count == 0) item.x0 = x, item.y0 = y, item.x1 = x, item.y1 = y;
  item.x0 = std::min(item.x0, x);
  item.y0 = std::min(item.y0, y);
  item.x1 = std::max(item.x1, x + (s.right - s.left));
  item.y1 = std::max(item.y1, y + (s.bottom - s.top));
  item.keys[item.count] = key;
  ShownFrame& f =
      item.count < item.frames.size() ? item.frames[item.count] : item.frames.emplace_back();
  ++item.count;
  f.complete = false;  // a kept one's pieces are another frame's
  return f;
}

// The finding for one animated sprite (see find_all).
ShownFrame* find(ShownSprites& shown, const PlacedSprite& s, const Canvas& canvas,
                 const KeptPaint& repaint, std::int64_t camera_x, std::int64_t camera_y,
                 bool kept) {
  ShownItem& item = shown.slots[shown.slot_of[s.item] - 1];
  // An item met twice in one list is drawn by the gather the second time:
  // its finding being made must stay where it is.
  if (item.checked == shown.compositions) return nullptr;
  const bool held = kept && item.checked + 1 == shown.compositions &&
                    !repainted(repaint, item.x0 - camera_x, item.y0 - camera_y, item.x1 - camera_x,
                               item.y1 - camera_y);
  if (!held) drop(item);
  item.checked = shown.compositions;
  // Its size from its place: the sprite itself lies elsewhere in memory.
  if (s.left < 0 || s.top < 0 || s.right > canvas.width || s.bottom > canvas.height ||
      s.right - s.left > UINT16_MAX || s.bottom - s.top > UINT16_MAX)
    return nullptr;
  const std::int64_t x = s.left + camera_x;
  const std::int64_t y = s.top + camera_y;
  ShownFrame& f = frame_of(item, s, x, y);
  const std::uint32_t owner = s.key << 1;
  if (f.complete && owner >= f.least && owner <= f.most) return &f;
  // New, or its key passed an owner under it: made again.
  restart(f, x, y);
  return &f;
}

}  // namespace

void find_all(ShownSprites& shown, const std::vector<PlacedSprite>& list, const Canvas& canvas,
              const KeptPaint& repaint, std::int64_t camera_x, std::int64_t camera_y, bool kept,
              std::vector<ShownFrame*>& found) {
  ++shown.compositions;
  std::vector<std::uint32_t>& animated = shown.animated;
  animated.clear();
  for (std::size_t n = 0; n < list.size(); ++n) {
    if (list[n].animated) animated.push_back(static_cast<std::uint32_t>(n));
  }
  // Slots of items long out of view are given back all at once.
  if (shown.pieces > ShownSprites::kMostPieces ||
      shown.slots.size() > 2 * animated.size() + ShownSprites::kSpareSlots) {
    for (const ShownItem& item : shown.slots) shown.slot_of[item.item] = 0;
    shown.slots.clear();
    shown.pieces = 0;
  }
  for (const std::uint32_t n : animated) {
    const std::uint32_t item = list[n].item;
    if (shown.slot_of.size() <= item) shown.slot_of.resize(std::size_t{item} + 1, 0);
    if (shown.slot_of[item] != 0) continue;
    shown.slots.emplace_back().item = item;
    shown.slot_of[item] = static_cast<std::uint32_t>(shown.slots.size());
  }
  found.assign(list.size(), nullptr);
  // An item's record and then its frames are asked for ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < animated.size(); ++i) {
    if (i + 2 * kAhead < animated.size())
      canvas::prefetch_span(&shown.slots[shown.slot_of[list[animated[i + 2 * kAhead]].item] - 1],
                            sizeof(ShownItem));
    if (i + kAhead < animated.size()) {
      const ShownItem& ahead = shown.slots[shown.slot_of[list[animated[i + kAhead]].item] - 1];
      canvas::prefetch_span(ahead.frames.data(), ahead.count * sizeof(ShownFrame));
    }
    const PlacedSprite& s = list[animated[i]];
    found[animated[i]] = find(shown, s, canvas, repaint, camera_x, camera_y, kept);
  }
}

void add_hidden(ShownFrame& f, std::uint16_t floor) {
  f.most = std::min(f.most, std::uint32_t{floor} << canvas::OwnerPlane::kCoarse);
}

void add(ShownFrame& f, const PlacedSprite& s, std::span<const canvas::PendingRun> runs,
         const canvas::OwnerPlane& plane) {
  const std::uint32_t owner = s.key << 1;
  const std::uint8_t* pixels = s.sprite->pixels.data();
  const std::size_t width = s.sprite->width;
  // The runs come row by row, then the partial pixels: the row is followed
  // rather than divided out of each run's place.
  std::size_t row = 0;
  std::size_t row_start = 0;
  for (const canvas::PendingRun& r : runs) {
    const auto at = static_cast<std::size_t>(r.src - pixels) / 4;
    if (at < row_start || at - row_start >= 4 * width) {
      row = at / width;
      row_start = row * width;
    }
    for (; at - row_start >= width; row_start += width) ++row;
    add_row(f, owner, plane.owners + r.at, row, at - row_start, std::max<std::size_t>(r.count, 1),
            r.count == 0);
  }
}

void finish(ShownSprites& shown, ShownFrame& f) {
  // A band's runs come before its partial pixels.
  const auto by_row = [](const ShownPiece& a, const ShownPiece& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  if (!std::is_sorted(f.pieces.begin(), f.pieces.end(), by_row))
    std::sort(f.pieces.begin(), f.pieces.end(), by_row);
  f.complete = true;
  // What the lists hold, kept or not, is counted against the budget.
  shown.pieces += f.pieces.capacity() - f.counted;
  f.counted = f.pieces.capacity();
}

std::size_t draw(Canvas& canvas, const ShownFrame& f, const PlacedSprite& s, std::size_t from) {
  const std::int64_t end = std::int64_t{std::min(canvas.band_bottom, canvas.height)} - s.top;
  const std::uint8_t* pixels = s.sprite->pixels.data();
  const std::size_t stride = std::size_t{s.sprite->width} * 4;
  const std::size_t canvas_stride = std::size_t{canvas.width} * 4;
  std::uint8_t* corner =
      canvas.buffer.data() + (static_cast<std::size_t>(s.top) * canvas.width + s.left) * 4;
  std::size_t i = from;
  for (; i < f.pieces.size() && f.pieces[i].row < end; ++i) {
    const ShownPiece& p = f.pieces[i];
    const std::uint8_t* src = pixels + p.row * stride + p.column * 4u;
    std::uint8_t* dst = corner + p.row * canvas_stride + p.column * 4u;
    if (!p.blend) {
      std::memcpy(dst, src, p.count * 4u);
      continue;
    }
    for (std::size_t j = 0; j < p.count; ++j) canvas::blend_pixel(src + j * 4, dst + j * 4);
  }
  return i;
}

}  // namespace shown_sprites
