#include "tqrender/src/still_layer.hpp"

#include <algorithm>
#include <cstring>
#include <span>

namespace still_layer {

namespace {

ScreenRect area_of(const PlacedSprite& s) {
  return {s.left, s.top, static_cast<std::int32_t>(s.right - s.left),
          static_cast<std::int32_t>(s.bottom - s.top)};
}

// Spreads keys evenly over the free sprites between two kept ones, or the
// ends; false when they do not fit.
bool spread(std::vector<PlacedSprite>& list, const std::vector<std::uint32_t>& fixed) {
  std::uint64_t low = 0;
  std::size_t start = 0;
  for (std::size_t n = 0; n <= list.size(); ++n) {
    if (n < list.size() && fixed[n] == 0) continue;
    const std::uint64_t high = n < list.size() ? fixed[n] : StillLayer::kTop;
    const std::uint64_t free = n - start;
    if (high <= low || high - low - 1 < free) return false;
    for (std::uint64_t i = 0; i < free; ++i)
      list[start + i].key = static_cast<std::uint32_t>(low + (high - low) * (i + 1) / (free + 1));
    if (n == list.size()) break;
    list[n].key = fixed[n];
    low = high;
    start = n + 1;
  }
  return true;
}

// Rows of room above and below the picture in its store: a walk moves
// the pixels once in so many rows of steps.
std::uint32_t room_rows(std::uint32_t height) {
  return std::clamp<std::uint32_t>(height / 4, 8, 128);
}

Canvas picture(StillLayer& layer) {
  const std::size_t bytes = std::size_t{layer.width} * layer.height * 4;
  Canvas c{std::span<std::uint8_t>(layer.pixels).subspan(layer.origin * 4, bytes), layer.width,
           layer.height};
  c.owners = layer.owners.data() + layer.origin;
  return c;
}

// The lowest owners of the store's blocks under the picture's pixels
// [x0, x1) x [y0, y1).
void find_lowest_of(StillLayer& layer, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                    std::int64_t y1) {
  const std::int64_t w = layer.width;
  x0 = std::max<std::int64_t>(x0, 0);
  y0 = std::max<std::int64_t>(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min<std::int64_t>(y1, layer.height);
  if (x0 >= x1 || y0 >= y1) return;
  Canvas store{std::span<std::uint8_t>(layer.pixels), layer.width, layer.rows};
  store.owners = layer.owners.data();
  const auto row = static_cast<std::int64_t>(layer.origin) / w;
  const auto column = static_cast<std::int64_t>(layer.origin) % w;
  canvas::find_lowest_owners(store, layer.lowest, column + x0, row + y0, std::min(column + x1, w),
                             row + y1);
  // The columns past the end of the store's row lie at the start of the next.
  if (column + x1 > w) {
    canvas::find_lowest_owners(store, layer.lowest, std::max(column + x0, w) - w, row + y0 + 1,
                               column + x1 - w, row + y1 + 1);
  }
}

// The animated sprites of the list, filed in draw order under each band
// of rows they meet: layer.animated[band_starts[b] .. band_starts[b + 1]).
void file_by_band(StillLayer& layer, const std::vector<PlacedSprite>& list, std::uint32_t height,
                  std::uint32_t band_rows) {
  const std::uint32_t bands = (height + band_rows - 1) / band_rows;
  // The bands [first, end) the sprite is filed under: none for a still one.
  const auto bands_met = [&](const PlacedSprite& s) {
    const std::int64_t top = std::max<std::int64_t>(s.top, 0);
    const std::int64_t bottom = std::min<std::int64_t>(s.bottom, height);
    if (!s.animated || top >= bottom) return std::pair<std::int64_t, std::int64_t>{0, 0};
    return std::pair<std::int64_t, std::int64_t>{top / band_rows, (bottom - 1) / band_rows + 1};
  };
  std::vector<std::uint32_t>& starts = layer.band_starts;
  starts.assign(bands + 2, 0);
  for (const PlacedSprite& s : list) {
    const auto [first, end] = bands_met(s);
    for (std::int64_t b = first; b < end; ++b) ++starts[b + 2];
  }
  for (std::uint32_t b = 2; b < starts.size(); ++b) starts[b] += starts[b - 1];
  layer.animated.resize(starts.back());
  for (const PlacedSprite& s : list) {
    const auto [first, end] = bands_met(s);
    for (std::int64_t b = first; b < end; ++b) layer.animated[starts[b + 1]++] = &s;
  }
  starts.pop_back();
}

// Draws the band's animated sprites over it, in draw order: first the runs
// of them all that may show are gathered, each asking for the owners it
// reads, then drawn, so that those owners are on their way while the rest
// are gathered rather than met cold one run after another.
void draw_band(StillLayer& layer, Canvas& band, std::uint32_t b, const canvas::OwnerPlane& plane,
               const std::vector<PlacedSprite>& list) {
  layer.pending.clear();
  layer.pending_ends.clear();
  for (std::uint32_t n = layer.band_starts[b]; n < layer.band_starts[b + 1]; ++n) {
    const PlacedSprite* s = layer.animated[n];
    const auto at = static_cast<std::size_t>(s - list.data());
    ShownFrame* shown = layer.found[at];
    if (shown != nullptr && shown->complete) {
      // Drawn from its sprite's pixels, whose place the sprite holds.
      canvas::prefetch_span(s->sprite, sizeof(RgbaImage));
      layer.pending_ends.push_back({s, layer.pending.size(), at, shown});
      continue;
    }
    const std::size_t before = layer.pending.size();
    std::uint16_t hidden = UINT16_MAX;
    canvas::gather_over(band, *s->sprite, s->left, s->top, plane, s->key << 1, layer.pending,
                        layer.cursors[at], shown != nullptr ? &hidden : nullptr);
    if (shown != nullptr) shown_sprites::add_hidden(*shown, hidden);
    if (layer.pending.size() != before)
      layer.pending_ends.push_back({s, layer.pending.size(), at, shown});
  }
  std::size_t start = 0;
  for (const PendingSprite& p : layer.pending_ends) {
    ShownFrame* shown = p.shown;
    if (shown != nullptr && shown->complete) {
      std::uint32_t& next = layer.found_next[p.at];
      next = static_cast<std::uint32_t>(shown_sprites::draw(band, *shown, *p.sprite, next));
      continue;
    }
    const std::span<const canvas::PendingRun> runs(layer.pending.data() + start, p.end - start);
    start = p.end;
    if (shown != nullptr) {
      // Found as it is drawn: the pieces this band adds.
      const std::size_t from = shown->pieces.size();
      shown_sprites::add(*shown, *p.sprite, runs, plane);
      shown_sprites::draw(band, *shown, *p.sprite, from);
    } else if (!canvas::draw_gathered(band, runs, plane, p.sprite->key << 1)) {
      layer.redo.push_back(area_of(*p.sprite));
    }
  }
}

// What was found before of the list's animated sprites over the picture,
// or an empty finding for the bands to make; the areas of those found to
// pass under a blend or a remap, to draw whole.
void find_shown(StillLayer& layer, const Canvas& canvas, const std::vector<PlacedSprite>& list,
                std::int64_t camera_x, std::int64_t camera_y, bool kept) {
  shown_sprites::find_all(layer.shown, list, canvas, layer.kept, camera_x, camera_y, kept,
                          layer.found);
  layer.found_next.assign(list.size(), 0);
  for (const std::uint32_t n : layer.shown.animated) {
    const ShownFrame* f = layer.found[n];
    if (f != nullptr && f->complete && f->soft) layer.redo.push_back(area_of(list[n]));
  }
}

// The findings the bands made.
void finish_shown(StillLayer& layer, const std::vector<PlacedSprite>& list) {
  for (const std::uint32_t n : layer.shown.animated) {
    ShownFrame* f = layer.found[n];
    if (f == nullptr || f->complete) continue;
    shown_sprites::finish(layer.shown, *f);
    if (f->soft) layer.redo.push_back(area_of(list[n]));
  }
}

}  // namespace

bool wanted(StillLayer& layer, const std::vector<PlacedSprite>& list) {
  std::size_t animated = 0;
  bool remapped = false;
  for (const PlacedSprite& s : list) {
    if (!s.animated) continue;
    ++animated;
    remapped = remapped || s.remap;
  }
  const std::size_t share = layer.on ? 32 : 16;
  layer.on = !remapped && animated > 0 && animated * share >= list.size();
  return layer.on;
}

Canvas still_canvas(StillLayer& layer, const Canvas& like, const std::vector<PlacedSprite>& list) {
  // Sized by both sides: the blocks of another shape of as many pixels are
  // as many no longer.
  if (layer.width != like.width || layer.height != like.height) {
    constexpr std::size_t kBlock = canvas::OwnerPlane::kBlock;
    const std::uint32_t room = room_rows(like.height);
    kept_paint::forget(layer.kept);
    layer.width = like.width;
    layer.height = like.height;
    layer.rows = like.height + 2 * room;
    layer.origin = std::size_t{room} * like.width;
    const std::size_t pixels = std::size_t{like.width} * layer.rows;
    layer.pixels.assign(pixels * 4, 0);
    layer.owners.assign(pixels, 0);
    layer.lowest.assign((like.width + kBlock - 1) / kBlock * layer.rows, 0);
  }
  layer.still.clear();
  layer.at.clear();
  for (std::size_t n = 0; n < list.size(); ++n) {
    if (list[n].animated) continue;
    layer.still.push_back(list[n]);
    layer.at.push_back(static_cast<std::uint32_t>(n));
  }
  return picture(layer);
}

Canvas step(StillLayer& layer, std::int64_t dx, std::int64_t dy) {
  const auto w = static_cast<std::int64_t>(layer.width);
  const std::int64_t span = w * layer.height;
  const std::int64_t end = w * layer.rows;
  const std::int64_t to = static_cast<std::int64_t>(layer.origin) + dy * w + dx;
  if (to >= 0 && to + span <= end) {
    layer.origin = static_cast<std::size_t>(to);
    return picture(layer);
  }
  // The origin would leave the store: the pixels of the picture there move
  // to its middle, those past its ends being uncovered by the step anyway.
  const std::int64_t middle = (end - span) / 2;
  const std::int64_t first = std::max<std::int64_t>(to, 0);
  const std::int64_t count = std::min(to + span, end) - first;
  if (count > 0) {
    const auto from = static_cast<std::size_t>(first);
    const auto into = static_cast<std::size_t>(first + middle - to);
    const auto n = static_cast<std::size_t>(count);
    std::memmove(layer.pixels.data() + into * 4, layer.pixels.data() + from * 4, n * 4);
    std::memmove(layer.owners.data() + into, layer.owners.data() + from, n * 4);
  }
  layer.origin = static_cast<std::size_t>(middle);
  // The blocks follow the store's rows: all of them are found again, the
  // repaint's tiles once more after it.
  find_lowest_of(layer, 0, 0, layer.width, layer.height);
  return picture(layer);
}

void find_lowest(StillLayer& layer, bool whole) {
  if (whole) return find_lowest_of(layer, 0, 0, layer.width, layer.height);
  // The runs of tiles the last repaint drew.
  const KeptPaint& k = layer.kept;
  constexpr std::int64_t kTile = KeptPaint::kTile;
  for (std::size_t r = 0; r + 1 < k.run_starts.size(); ++r) {
    for (std::size_t q = k.run_starts[r]; q < k.run_starts[r + 1]; ++q) {
      const auto y = static_cast<std::int64_t>(r) * kTile;
      find_lowest_of(layer, std::int64_t{k.runs[2 * q]} * kTile, y,
                     std::int64_t{k.runs[2 * q + 1]} * kTile, y + kTile);
    }
  }
}

bool give_keys(StillLayer& layer, std::vector<PlacedSprite>& list, bool kept) {
  layer.fixed.assign(list.size(), 0);
  const KeptPaint& k = layer.kept;
  if (kept) {
    for (std::size_t j = 0; j < k.matched.size(); ++j)
      layer.fixed[layer.at[k.matched_at[j]]] = k.drawn[k.matched[j]].key;
  }
  kept = kept && spread(list, layer.fixed);
  if (!kept) {
    const std::uint64_t step = StillLayer::kTop / (list.size() + 1);
    for (std::size_t n = 0; n < list.size(); ++n)
      list[n].key = static_cast<std::uint32_t>(step * (n + 1));
  }
  for (std::size_t s = 0; s < layer.still.size(); ++s) layer.still[s].key = list[layer.at[s]].key;
  return kept;
}

void compose(StillLayer& layer, Canvas& canvas, const std::vector<PlacedSprite>& list,
             const SpriteSource& source, std::int64_t camera_x, std::int64_t camera_y, bool kept) {
  // A band of rows at a time, so that its pixels and owners stay in the
  // core's cache while every animated sprite that meets it is drawn.
  constexpr std::uint32_t kBandRows = 32;
  if (canvas.drawn != nullptr) canvas::forget(*canvas.drawn);
  if (canvas.width == 0 || canvas.height == 0) return;
  file_by_band(layer, list, canvas.height, kBandRows);
  layer.cursors.resize(list.size());
  layer.redo.clear();
  find_shown(layer, canvas, list, camera_x, camera_y, kept);
  const std::size_t stride = std::size_t{canvas.width} * 4;
  const std::uint8_t* pixels = layer.pixels.data() + layer.origin * 4;
  const canvas::OwnerPlane plane{
      .owners = layer.owners.data() + layer.origin,
      .lowest = layer.lowest.data(),
      .columns = (canvas.width + canvas::OwnerPlane::kBlock - 1) / canvas::OwnerPlane::kBlock,
      .width = canvas.width,
      .first_row = static_cast<std::uint32_t>(layer.origin / canvas.width),
      .first_column = static_cast<std::uint32_t>(layer.origin % canvas.width)};
  for (std::uint32_t top = 0, b = 0; top < canvas.height; top += kBandRows, ++b) {
    Canvas band = canvas;
    band.band_top = top;
    band.band_bottom = std::min(canvas.height, top + kBandRows);
    const std::size_t bytes = (band.band_bottom - top) * stride;
    std::memcpy(canvas.buffer.data() + top * stride, pixels + top * stride, bytes);
    draw_band(layer, band, b, plane, list);
  }
  finish_shown(layer, list);
  if (!layer.redo.empty())
    kept_paint::redraw_rects(layer.redo_lists, canvas, list, layer.redo, source);
}

}  // namespace still_layer
