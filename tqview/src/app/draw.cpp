#include "tqview/src/app/draw.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tqengine/src/usecode/fade.hpp"
#include "tqview/src/app/frame_times.hpp"
#include "tqview/src/app/game_frame.hpp"
#include "tqview/src/app/overlay.hpp"
#include "tqview/src/app/paint.hpp"
#include "tqview/src/app/screen_steps.hpp"
#include "tqview/src/app/zoom_ease.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace draw {

namespace {

constexpr float kMaxFrameSeconds = 0.1f;
// The zoom's easing rate: e^(-14 dt) of the gap is left after dt seconds.
constexpr float kZoomRate = 14.0f;
// The view is never zoomed out past one screen pixel a game pixel.
constexpr float kMinZoom = 1.0f;
// The upscaler setting's xBRZ sprites.

// The frame interval, recorded for the readout; capped for the steps that
// advance by it, and 0 on the first frame.
float frame_interval(App& a, shell::Instant now) {
  float dt = 0;
  if (a.frame.last_update) {
    const shell::Duration interval = now - *a.frame.last_update;
    push_frame_time(a.frame.frame_times, now, interval);
    dt = std::clamp(std::chrono::duration<float>(interval).count(), 0.0f, kMaxFrameSeconds);
  }
  a.frame.last_update = now;
  return dt;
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

LayerView world_view(const App& a, const FrameView& f) {
  LayerView world;
  world.k = static_cast<float>(a.frame.sprite_scale / f.zoom);
  const auto [x, y] = view_origin(a, f);
  // The fraction the integer origin dropped, moved in whole screen pixels.
  const double fx = (x - std::floor(x)) * a.frame.sprite_scale / world.k;
  const double fy = (y - std::floor(y)) * a.frame.sprite_scale / world.k;
  world.off = {static_cast<float>(std::round(fx) * world.k),
               static_cast<float>(std::round(fy) * world.k)};
  world.look = world_look(a.options.upscaler);
  return world;
}

LayerView overlay_view(const App& a) {
  LayerView overlay;
  const std::uint32_t scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
  overlay.k = static_cast<float>(a.frame.overlay_scale) / static_cast<float>(scale);
  overlay.look = a.frame.overlay_shown ? gpu::kLookSharp : gpu::kLookHidden;
  return overlay;
}

// The menu art is drawn at the overlay's scale, through xBRZ with xBRZ
// sprites; a change of either empties its cache of scaled frames.
void set_art_look(App& a) {
  if (!a.screens.menu_art) return;
  art::set_look(*a.screens.menu_art, static_cast<std::int32_t>(overlay_scale(a)),
                a.options.upscaler == upscaler::kXbrzSprites);
}

void present(App& a, const FrameView& f) {
  a.services.presenter->present({world_view(a, f), overlay_view(a)}, grade_of(a));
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

bool modal(const App& a) { return screens::modal_up(a.screens); }

void redraw(App& a) {
  if (!a.services.window || !a.services.presenter || !a.services.game) return;
  const shell::PixelSize size = a.services.window->inner_size();
  if (size.width == 0 || size.height == 0) return;
  const double w = size.width;
  const double h = size.height;
  const shell::Instant now = a.services.clock->now();
  const float dt = frame_interval(a, now);
  ease_zoom(a, w, h, std::exp(-kZoomRate * dt));
  const float zoom = a.view.shown_zoom >= kMinZoom ? a.view.shown_zoom : kMinZoom;  // NaN too
  const FrameView f{w, h, zoom};
  step_film(a, dt);
  step_credits(a, dt);
  Game& g = *a.services.game;
  step_game(a, g, f, dt, now);
  if (a.screens.drag) controls::drag_preview(a);
  set_art_look(a);
  if (a.frame.dirty) paint(a, g, f);
  present(a, f);
}

}  // namespace draw
