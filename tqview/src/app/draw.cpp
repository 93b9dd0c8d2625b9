#include "tqview/src/app/draw.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "tqengine/src/usecode/fade.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint.hpp"
#include "tqview/src/app/game_frame.hpp"

namespace draw {

namespace {

constexpr float kMaxFrameSeconds = 0.1f;
constexpr std::uint32_t kMaxSpriteScale = 6;
// The view is never zoomed out past one screen pixel a game pixel.
constexpr float kMinZoom = 1.0f;

float frame_seconds(App& a, shell::Instant now) {
  float dt = 0;
  if (a.frame.last_update) {
    dt = std::chrono::duration<float>(now - *a.frame.last_update).count();
    dt = std::clamp(dt, 0.0f, kMaxFrameSeconds);
  }
  a.frame.last_update = now;
  return dt;
}

std::uint32_t sprite_scale(const App& a) {
  const std::uint8_t up = a.options.upscaler;
  if (up != 0 && up != 2) return 1;
  if (a.view.zoom_moving) return a.services.world_cache.scale;
  const double s = std::round(a.view.target_zoom);
  return static_cast<std::uint32_t>(std::clamp(s, 1.0, double{kMaxSpriteScale}));
}

void paint_world(App& a, Game& g, const FrameView& f) {
  const std::uint32_t s = sprite_scale(a);
  if (s != a.services.world_cache.scale) {
    const bool xbrz = a.options.upscaler == 2 && s >= 2;
    sprite::cache_set_scale(a.services.world_cache, s, xbrz ? Scaler::xbrz() : Scaler::nearest());
  }
  const ScreenRect view = view_rect(a, f);
  const std::uint32_t width = s * static_cast<std::uint32_t>(view.w);
  const std::uint32_t height = s * static_cast<std::uint32_t>(view.h);
  a.frame.world_pixels.assign(std::size_t{width} * height * 4, 0);
  auto canvas = canvas::make(a.frame.world_pixels, width, height);
  if (!canvas) return;
  const GameData& data = *g.data;
  const SpriteSource source{data.shapes, data.palette, data.transforms, data.shape_info};
  painter::paint(a.services.painter, *g.world_data, source, g.world, a.services.world_cache, view.x,
                 view.y, *canvas, a.view.paint_options);
  a.services.presenter->upload_layer(0, a.frame.world_pixels, {width, height});
  a.frame.sprite_scale = s;
  a.frame.overlay_shown = false;
  a.frame.dirty = false;
}

gpu::Grade grade_of(const App& a) {
  gpu::Grade grade;
  grade.gamma = a.options.gamma;
  grade.colour_fix = a.options.colour_fix;
  if (a.services.game && a.services.game->scripts) {
    const UsecodeVm& vm = a.services.game->scripts->machine;
    grade.matrix = fade::matrix(vm.fade);
    grade.inversion = vm.level_ramp.level;
  }
  return grade;
}

void present(App& a, const FrameView& f) {
  LayerView world;
  world.k = static_cast<float>(a.frame.sprite_scale / f.zoom);
  const auto [x, y] = view_origin(a, f);
  // The fraction the integer origin dropped, moved in whole screen pixels.
  const double fx = (x - std::floor(x)) * a.frame.sprite_scale / world.k;
  const double fy = (y - std::floor(y)) * a.frame.sprite_scale / world.k;
  world.off = {static_cast<float>(std::round(fx) * world.k),
               static_cast<float>(std::round(fy) * world.k)};
  world.look = world_look(a.options.upscaler);
  LayerView overlay;
  overlay.look = gpu::kLookHidden;
  a.services.presenter->present({world, overlay}, grade_of(a));
}

}  // namespace

std::uint8_t world_look(std::uint8_t upscaler) {
  switch (upscaler) {
    case 1: return gpu::kLookPlain;
    case 3: return gpu::kLookXbr;
    case 4: return gpu::kLookCrt;
    default: return gpu::kLookSharp;
  }
}

bool modal(const App& a) {
  const Screens& s = a.screens;
  const bool menu = s.menu && s.menu->kind != MenuKind::Closed;
  return menu || s.panel || s.credits || s.film || s.slider;
}

void redraw(App& a) {
  if (!a.services.window || !a.services.presenter || !a.services.game) return;
  const shell::PixelSize size = a.services.window->inner_size();
  if (size.width == 0 || size.height == 0) return;
  const float zoom = a.view.shown_zoom >= kMinZoom ? a.view.shown_zoom : kMinZoom;  // NaN too
  const FrameView f{double(size.width), double(size.height), zoom};
  const float dt = frame_seconds(a, a.services.clock->now());
  Game& g = *a.services.game;
  step_game(a, g, f, dt, a.services.clock->now());
  if (a.frame.dirty) paint_world(a, g, f);
  present(a, f);
}

}  // namespace draw
