/*
 * Zoom requests walk a fixed table of steps, and the wheel's result is then clamped between what
 * the window needs and the maximum, so the target can rest between two table entries. Ending a
 * film takes its record out of the app state first, then uses it to choose the song and menu that
 * follow.
 */
#include "tqview/src/ui/view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/held_input.hpp"
#include "tqview/src/ui/menu.hpp"

namespace view {

namespace {

constexpr std::array<float, 13> kSteps{1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3, 3.5f, 4, 5, 6, 7, 8};

// The search is strict: from 1.1 it gives 1.25, and from 1.25 it gives 1.5.
float step_up(float z) {
  const float b = z + 0.001f;
  if (b >= kMaxZoom) return z;
  for (const float s : kSteps) {
    if (s > b) return s;
  }
  return z;
}

float step_down(float z) {
  const float b = z - 0.001f;
  if (b <= 1.0f) return z;
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
    if (*it < b) return *it;
  }
  return z;
}

// The least zoom that fills the window with the world.
float least_zoom(const App& a) {
  shell::PixelSize size{1, 1};
  // Without a window the 1 x 1 size yields 1; a 2880 x 1200 window yields 1.5.
  if (a.services.window) size = a.services.window->inner_size();
  const float w = static_cast<float>(std::max<std::uint32_t>(size.width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(size.height, 1));
  return std::max({w / 1920.0f, h / 1200.0f, 1.0f});
}

void restore_audio(audio::Audio& au, std::uint8_t song) {
  audio::stop_all(au);
  {
    // The mixer lock ends with this block, before the song is requested.
    auto mixer = au.mixer->lock();
    if (mixer->music) music::set_volume(*mixer->music, au.volume);
  }
  audio::request_song(au, song);
}

}  // namespace

float zoom_step(float zoom, std::int32_t steps) {
  for (std::int32_t i = 0; i < steps; ++i) zoom = step_up(zoom);
  for (std::int32_t i = 0; i > steps; --i) zoom = step_down(zoom);
  return zoom;
}

void wheel_zoom(App& a, float steps) {
  const float r = a.view.wheel_rest + steps;
  // Truncation keeps the remainder's sign: 0.6 twice makes one step and leaves 0.2.
  const float n = std::trunc(r);
  a.view.wheel_rest = r - n;
  const float z = std::clamp(zoom_step(a.view.target_zoom, static_cast<std::int32_t>(n)),
                             least_zoom(a), kMaxZoom);
  // A wheel turn that changes nothing leaves automatic zoom on.
  if (z == a.view.target_zoom) return;
  a.view.target_zoom = z;
  a.options.auto_zoom = false;
  a.frame.dirty = true;
}

void end_film(App& a) {
  if (!a.screens.film) return;
  const FilmRun ended = std::move(*a.screens.film);
  a.screens.film.reset();
  if (a.services.audio) restore_audio(*a.services.audio, ended.song_after);
  if (a.screens.menu && a.screens.menu_art) {
    menu::open(*a.screens.menu, ended.to_main_menu ? MenuKind::Main : MenuKind::NameEntry);
  }
  held_input::forget(a);
  a.frame.dirty = true;
}

}  // namespace view
