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
    const std::size_t pixels = std::size_t{like.width} * like.height;
    kept_paint::forget(layer.kept);
    layer.width = like.width;
    layer.height = like.height;
    layer.pixels.assign(pixels * 4, 0);
    layer.owners.assign(pixels, 0);
    constexpr std::size_t kBlock = canvas::OwnerPlane::kBlock;
    layer.lowest.assign((like.width + kBlock - 1) / kBlock * ((like.height + kBlock - 1) / kBlock),
                        0);
  }
  layer.still.clear();
  layer.at.clear();
  for (std::size_t n = 0; n < list.size(); ++n) {
    if (list[n].animated) continue;
    layer.still.push_back(list[n]);
    layer.at.push_back(static_cast<std::uint32_t>(n));
  }
  Canvas still{std::span<std::uint8_t>(layer.pixels), like.width, like.height};
  still.owners = layer.owners.data();
  return still;
}

void find_lowest(StillLayer& layer, const Canvas& still, bool whole) {
  const KeptPaint& k = layer.kept;
  // All of them are found band by band as the picture is composed, while
  // the band's owners are in the cache for its draws.
  layer.lowest_stale = whole || k.step_x != 0 || k.step_y != 0;
  if (layer.lowest_stale) return;
  constexpr std::int64_t kTile = KeptPaint::kTile;
  for (std::size_t t = 0; t < k.dirty.size(); ++t) {
    if (k.dirty[t] == 0) continue;
    const auto x = static_cast<std::int64_t>(t % k.columns) * kTile;
    const auto y = static_cast<std::int64_t>(t / k.columns) * kTile;
    canvas::find_lowest_owners(still, layer.lowest, x, y, x + kTile, y + kTile);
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
             const SpriteSource& source) {
  // A band of rows at a time, so that its pixels and owners stay in the
  // core's cache while every animated sprite that meets it is drawn.
  constexpr std::uint32_t kBandRows = 32;
  if (canvas.drawn != nullptr) canvas::forget(*canvas.drawn);
  layer.animated.clear();
  for (const PlacedSprite& s : list) {
    if (s.animated) layer.animated.push_back(&s);
  }
  layer.redo.clear();
  const std::size_t stride = std::size_t{canvas.width} * 4;
  Canvas still{std::span<std::uint8_t>(layer.pixels), canvas.width, canvas.height};
  still.owners = layer.owners.data();
  const canvas::OwnerPlane plane{
      .owners = layer.owners.data(),
      .lowest = layer.lowest.data(),
      .columns = (canvas.width + canvas::OwnerPlane::kBlock - 1) / canvas::OwnerPlane::kBlock};
  for (std::uint32_t top = 0; top < canvas.height; top += kBandRows) {
    Canvas band = canvas;
    band.band_top = top;
    band.band_bottom = std::min(canvas.height, top + kBandRows);
    const std::size_t bytes = (band.band_bottom - top) * stride;
    std::memcpy(canvas.buffer.data() + top * stride, layer.pixels.data() + top * stride, bytes);
    // The band's owners read in order first: met in the sprites' rows, in
    // draw order, each line missed the cache, at several times the cost of
    // the draws.
    if (layer.lowest_stale) {
      canvas::find_lowest_owners(still, layer.lowest, 0, top, canvas.width, band.band_bottom);
    } else {
      const auto* owners = reinterpret_cast<const char*>(layer.owners.data()) + top * stride;
      for (std::size_t line = 0; line < bytes; line += 64) __builtin_prefetch(owners + line);
    }
    for (const PlacedSprite* s : layer.animated) {
      if (s->top >= std::int64_t{band.band_bottom} || s->bottom <= top) continue;
      if (!canvas::draw_sprite_over(band, *s->sprite, s->left, s->top, plane, s->key << 1))
        layer.redo.push_back(area_of(*s));
    }
  }
  layer.lowest_stale = false;
  if (!layer.redo.empty())
    kept_paint::redraw_rects(layer.redo_lists, canvas, list, layer.redo, source);
}

}  // namespace still_layer
