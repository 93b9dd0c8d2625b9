#include "tqview/src/app/paint.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint.hpp"
#include "tqview/src/app/art_damage.hpp"
#include "tqview/src/app/overlay.hpp"
#include "tqview/src/app/title.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace draw {

namespace {

// Rescales a cache only when its scale or its xBRZ choice changes, since a
// rescale drops every sprite in it.
void set_cache_scale(SpriteCache& cache, bool& cache_xbrz, std::uint32_t s, bool xbrz_sprites) {
  const bool xbrz = xbrz_sprites && s >= 2;
  if (s == cache.scale && xbrz == cache_xbrz) return;
  sprite::cache_set_scale(cache, s, xbrz ? Scaler::xbrz() : Scaler::nearest());
  cache_xbrz = xbrz;
}

// The dragged item over the surface of the map that would take it.
void draw_dragged_over_world(App& a, Canvas& canvas, const ScreenRect& view, std::uint32_t s) {
  const auto& preview = a.screens.drop_preview;
  if (!a.screens.drag || !a.services.game) return;
  if (!preview || preview->layer != PreviewLayer::World) return;
  // Drawn over the world's picture: the next paint cannot keep it.
  kept_paint::forget(a.frame.world_kept);
  controls::draw_dragged(canvas, a.services.world_cache, *a.services.game, a.screens.drag->item,
                         (preview->x - view.x) * s, (preview->y - view.y) * s);
}

// The world layer at scale s, or nothing when even scale 1 passes the
// presenter's limit (the window is past any texture).
std::optional<shell::PixelSize> paint_world(App& a, Game& g, const ScreenRect& view,
                                            std::uint32_t s) {
  const std::uint64_t width = std::uint64_t{s} * static_cast<std::uint32_t>(view.w);
  const std::uint64_t height = std::uint64_t{s} * static_cast<std::uint32_t>(view.h);
  if (width == 0 || height == 0 || width > kMaxLayerSide || height > kMaxLayerSide) {
    return std::nullopt;
  }
  const shell::PixelSize size{static_cast<std::uint32_t>(width),
                              static_cast<std::uint32_t>(height)};
  a.frame.world_pixels.resize(std::size_t{size.width} * size.height * 4);
  auto canvas = canvas::make(a.frame.world_pixels, size.width, size.height);
  if (!canvas) return std::nullopt;
  // Only what the last paint drew is cleared again.
  canvas->drawn = &a.frame.world_drawn;
  const GameData& data = *g.data;
  const SpriteSource source{data.shapes, data.palette, data.transforms, data.shape_info};
  painter::paint(a.services.painter, *g.world_data, source, g.world, a.services.world_cache, view.x,
                 view.y, *canvas, a.view.paint_options, &a.frame.world_kept);
  draw_dragged_over_world(a, *canvas, view, s);
  return size;
}

// The notices of start-up begin their time with the first frame that
// shows them: the world or a menu, not a film drawn over them.
void start_notices(App& a, shell::Instant shown) {
  if (a.services.text && !a.screens.film) ui::start_toasts(*a.services.text, shown);
}

void note_paint_time(FrameState& f, float ms) {
  f.paint_ms = f.paint_ms == 0 ? ms : 0.1f * ms + 0.9f * f.paint_ms;
}

}  // namespace

std::uint32_t sprite_scale(const ScaleInputs& in) {
  if (in.upscaler != upscaler::kNearest && in.upscaler != upscaler::kXbrzSprites) return 1;
  std::uint32_t s = std::max<std::uint32_t>(in.cache_scale, 1);
  if (!in.zoom_moving) {
    const float r = std::round(in.target_zoom);
    s = r >= kMaxSpriteScale ? kMaxSpriteScale : r >= 1 ? static_cast<std::uint32_t>(r) : 1;
  }
  const float needed = std::ceil(in.shown_zoom);
  if (needed >= 1 && needed < static_cast<float>(s)) s = static_cast<std::uint32_t>(needed);
  return s;
}

std::uint32_t fit_scale(std::uint32_t scale, const ScreenRect& view, std::uint32_t max_side) {
  const std::int64_t side = std::max<std::int64_t>({view.w, view.h, 1});
  const std::int64_t most = std::max<std::int64_t>(max_side / side, 1);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(std::max<std::uint32_t>(scale, 1), most));
}

void paint(App& a, Game& g, const FrameView& f) {
  const shell::Clock& clock = *a.services.clock;
  const shell::Instant began = clock.now();
  const ScreenRect view = view_rect(a, f);
  const bool xbrz_sprites = a.options.upscaler == upscaler::kXbrzSprites;
  const ScaleInputs in{a.options.upscaler, a.view.zoom_moving, a.services.world_cache.scale,
                       a.view.target_zoom, a.view.shown_zoom};
  const std::uint32_t s = fit_scale(sprite_scale(in), view, kMaxLayerSide);
  const std::uint32_t u = overlay_scale(a);
  set_cache_scale(a.services.world_cache, a.frame.world_cache_xbrz, s, xbrz_sprites);
  set_cache_scale(a.services.ui_cache, a.frame.ui_cache_xbrz, u, xbrz_sprites);
  const auto world = paint_world(a, g, view, s);
  // Before the overlay, so that its toast shows with this paint.
  report_art_damage(a, std::cerr);
  const bool needed = overlay_needed(a);
  const shell::PixelSize overlay = paint_overlay(a, f, u, needed);
  if (world) a.services.presenter->upload_layer(0, a.frame.world_pixels, *world);
  if (needed) a.services.presenter->upload_layer(1, a.frame.overlay_pixels, overlay);
  a.frame.sprite_scale = s;
  a.frame.overlay_scale = u;
  a.frame.overlay_shown = needed;
  a.frame.dirty = false;
  const shell::Instant done = clock.now();
  start_notices(a, done);
  note_paint_time(a.frame, std::chrono::duration<float, std::milli>(done - began).count());
  refresh_title(a, done);
}

}  // namespace draw
