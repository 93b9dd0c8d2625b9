#include "tqrender/src/paint.hpp"

#include <algorithm>

#include "tqengine/src/world/actor_queries.hpp"
#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/visibility.hpp"

namespace painter {

namespace {

std::int32_t clip32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The Avatar under the invisibility flag shows only as a shimmer.
bool remapped(const Item& it, ItemNumber n, const PaintOptions& o) {
  return n == kAvatar && !it.removed && !it.off_map &&
         (it.stored.flags & itemflag::kNoVolume) != 0 && !o.editor;
}

void blit(Canvas& canvas, const Sprite& sprite, std::int64_t x, std::int64_t y, bool remap,
          const SpriteSource& source) {
  const std::int32_t left = clip32(x - sprite.hotspot_x);
  const std::int32_t top = clip32(y - sprite.hotspot_y);
  if (remap) {
    canvas::draw_remapped(canvas, sprite, left, top, source.palette, source.transforms);
  } else {
    canvas::draw_sprite(canvas, sprite, left, top);
  }
}

}  // namespace

ScreenPoint item_point(const World& w, std::uint32_t index, std::int64_t scale) {
  const Item& it = w.item(index);
  const StoredItem& s = it.stored;
  if (it.actor == 1) {
    const DrawOffset off = actors::draw_offset(w, w.numbers()[index]);
    const std::int64_t x = (std::int64_t{s.x} + off.dx) * scale;
    const std::int64_t y = (std::int64_t{s.y} + off.dy) * scale;
    const std::int64_t z = (std::int64_t{s.z} + off.dz) * scale;
    return {x / 4 - y / 4, x / 8 + y / 8 - z};
  }
  const ScreenPoint at = project(s);
  return {at.x * scale, at.y * scale};
}

void paint(Painter& p, const WorldData& data, const SpriteSource& source, World& w,
           SpriteCache& cache, std::int32_t camera_x, std::int32_t camera_y, Canvas& canvas,
           const PaintOptions& options) {
  const std::int64_t s = std::max<std::uint32_t>(cache.scale, 1);
  const ScreenRect view{camera_x, camera_y, clip32((canvas.width + s - 1) / s),
                        clip32((canvas.height + s - 1) / s)};
  update_rects(p, data, w, view);
  sprite::cache_begin_frame(cache);
  canvas::clear(canvas, 0xFF000000u);
  const std::vector<std::uint32_t> order =
      draw_order(p, data, w, visible_items(p, data, w, view, options));
  for (const std::uint32_t i : order) {
    const Item& it = w.item(i);
    const bool mirrored = (it.stored.flags & itemflag::kMirrored) != 0;
    const SpriteRef sprite =
        sprite::cache_get(cache, source, it.stored.shape, it.stored.frame, mirrored);
    if (!sprite) continue;
    const ItemNumber n = w.numbers()[i];
    const ScreenPoint at = item_point(w, i, s);
    const std::int64_t x = at.x - std::int64_t{camera_x} * s;
    const std::int64_t y = at.y - std::int64_t{camera_y} * s;
    const bool remap = remapped(it, n, options);
    blit(canvas, *sprite, x, y, remap, source);
    const ActorOverlay over = actors::overlay(w, n);
    if (!actors::has_overlay(over)) continue;
    const SpriteRef top =
        sprite::cache_get(cache, source, over.shape, over.frame, over.mirrored == 1);
    if (top)
      blit(canvas, *top, x + std::int64_t{over.dx} * s, y + std::int64_t{over.dy} * s, remap,
           source);
  }
}

}  // namespace painter
