#include "tqview/src/app/draw.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "tqengine/src/game/run/tick.hpp"
#include "tqengine/src/usecode/fade.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint.hpp"
#include "tqview/src/ui/view_reset.hpp"

namespace draw {

namespace {

constexpr float kMaxFrameSeconds = 0.1f;
constexpr std::uint32_t kRestartedOrLoaded = 1u << 24;
constexpr std::uint32_t kMaxSpriteScale = 6;
// The view is never zoomed out past one screen pixel a game pixel.
constexpr float kMinZoom = 1.0f;

// What the frame works with: the window's size and the zoom.
struct Frame {
  double w = 0;
  double h = 0;
  double zoom = 1;
};

// Saturating, and 0 for what is no number.
std::int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  const double lo = std::numeric_limits<std::int32_t>::min();
  const double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

float frame_seconds(App& a, shell::Instant now) {
  float dt = 0;
  if (a.frame.last_update) {
    dt = std::chrono::duration<float>(now - *a.frame.last_update).count();
    dt = std::clamp(dt, 0.0f, kMaxFrameSeconds);
  }
  a.frame.last_update = now;
  return dt;
}

// The view's top-left in unscaled screen pixels.
std::array<double, 2> view_origin(const App& a, const Frame& f) {
  return {a.view.camera[0] + a.view.shake[0] - f.w / (2 * f.zoom),
          a.view.camera[1] + a.view.shake[1] - f.h / (2 * f.zoom)};
}

ScreenRect view_rect(const App& a, const Frame& f) {
  const auto [x, y] = view_origin(a, f);
  return {to_i32(std::floor(x)), to_i32(std::floor(y)), round32(std::ceil(f.w / f.zoom) + 2),
          round32(std::ceil(f.h / f.zoom) + 2)};
}

void game_frame(App& a, Game& g, const Frame& f, float dt) {
  g.camera.view = ViewSize{static_cast<float>(f.w / f.zoom), static_cast<float>(f.h / f.zoom)};
  const std::uint32_t flags = game::update(g, dt, {});
  const std::array<std::int32_t, 2> shake{-g.quake.offset_x, g.quake.offset_y};
  if (shake != a.view.shake) a.frame.dirty = true;
  a.view.shake = shake;
  if ((flags & kRestartedOrLoaded) != 0) ui::reset_view(a);
  if (painter::update_rects(a.services.painter, *g.world_data, g.world, view_rect(a, f))) {
    a.frame.dirty = true;
  }
}

std::uint32_t sprite_scale(const App& a) {
  const std::uint8_t up = a.options.upscaler;
  if (up != 0 && up != 2) return 1;
  if (a.view.zoom_moving) return a.services.world_cache.scale;
  const double s = std::round(a.view.target_zoom);
  return static_cast<std::uint32_t>(std::clamp(s, 1.0, double{kMaxSpriteScale}));
}

void paint_world(App& a, Game& g, const Frame& f) {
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

void present(App& a, const Frame& f) {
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

std::int32_t round32(double side) {
  if (!(side > 0)) return 0;
  // The largest multiple of 32 a signed 32-bit side can hold.
  constexpr double kMaxSide = 2147483616.0;
  return to_i32(std::min(std::ceil(std::ceil(side) / 32) * 32, kMaxSide));
}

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
  const Frame f{double(size.width), double(size.height), zoom};
  const float dt = frame_seconds(a, a.services.clock->now());
  Game& g = *a.services.game;
  if (!modal(a)) game_frame(a, g, f, dt);
  if (a.frame.dirty) paint_world(a, g, f);
  present(a, f);
}

}  // namespace draw
