/*
 * Finds a screen's scale by building a test of what that screen needs and trying it at whole
 * scales from the chosen one downward. Control meets in area_of: it asks screen_up, takes the test
 * from fits_of and runs largest_scale over the window's size, and the position functions divide
 * window points by the scale that results. Nothing is kept between calls, so the answer follows
 * the App's present screens and window size.
 */
#include "tqview/src/ui/input/screen_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tqview/src/ui/menus/credits_draw.hpp"
#include "tqview/src/ui/menus/menu_draw.hpp"
#include "tqview/src/ui/panel/panel_draw.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/text/readable_pages.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace fit {

namespace {

// At least 1, because the scale is used as a divisor.
std::uint32_t chosen_scale(const App& a) {
  return std::max<std::uint32_t>(a.view.interface_scale, 1);
}

// Capped before the cast: a larger unsigned side would turn negative as a signed one. The scale
// must not be zero.
std::int32_t side_at(std::uint32_t pixels, std::uint32_t scale) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(pixels / scale, INT32_MAX));
}

// The needs are captured by value, so the test can outlive this call.
Fits holds(std::int64_t need_w, std::int64_t need_h) {
  return [=](std::int32_t w, std::int32_t h) { return need_w <= w && need_h <= h; };
}

// The menu's area depends on the size it is laid out in, so it is worked out again for each scale
// tried. The test holds references, so the menu and its art must outlive it.
Fits menu_fits(const MenuState& m, const MenuArt& art) {
  return [&](std::int32_t w, std::int32_t h) {
    const ScreenRect r = menu::area(m, art, w, h);
    return r.x >= 0 && r.y >= 0 && std::int64_t{r.x} + r.w <= w && std::int64_t{r.y} + r.h <= h;
  };
}

Fits slider_fits(const MenuArt& art) {
  const auto body = art::frame_size(art, slider::kBody, 0);
  // With no frame to measure, the need is 0 by 0, which fits at the first scale tried.
  return body ? holds(body->width, body->height) : holds(0, 0);
}

// The readable must be up, since its pointer is followed unchecked; the menu art may be absent.
Fits readable_fits(const App& a) {
  const UiReadable* r = ui::first_readable(*a.services.text);
  const MenuArt* art = a.screens.menu_art ? &*a.screens.menu_art : nullptr;
  const UiPoint size = ui::readable_size(*r, art);
  return holds(size.x, size.y);
}

bool readable_up(const App& a) {
  return a.services.text && ui::first_readable(*a.services.text) != nullptr;
}

bool screen_up(const App& a, Screen screen) {
  const Screens& s = a.screens;
  switch (screen) {
    // The art is required too, because fits_of dereferences it for the menu and the slider.
    case Screen::Menu: return screens::menu_open(s) && s.menu_art;
    case Screen::Panel: return static_cast<bool>(s.panel);
    case Screen::Readable: return readable_up(a);
    case Screen::Slider: return s.slider && s.menu_art;
    case Screen::Credits: return static_cast<bool>(s.credits);
  }
  return false;
}

// What the screen needs; only asked of a screen that is up.
Fits fits_of(const App& a, Screen screen) {
  switch (screen) {
    case Screen::Menu: return menu_fits(*a.screens.menu, *a.screens.menu_art);
    case Screen::Panel:
      return holds(panel::kWidth + panel::kMargin, panel::kHeight + panel::kMargin);
    case Screen::Readable: return readable_fits(a);
    case Screen::Slider: return slider_fits(*a.screens.menu_art);
    case Screen::Credits: return holds(credits::kScreenWidth, credits::kScreenHeight);
  }
  return holds(0, 0);
}

std::int32_t saturate(double v) {
  // Clamping leaves NaN as it is, and casting that to an integer is undefined.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

controls::UiPosition at_scale(PointerPoint p, std::uint32_t scale) {
  const auto s = static_cast<double>(std::max<std::uint32_t>(scale, 1));
  return {saturate(p.x / s), saturate(p.y / s)};
}

}  // namespace

std::uint32_t largest_scale(std::uint32_t chosen, shell::PixelSize window, const Fits& fits) {
  // For a need of 320 by 200 in an 800 by 600 window with 3 chosen, 3 gives 266 by 200 and fails,
  // then 2 gives 400 by 300 and is returned.
  for (std::uint32_t s = std::max<std::uint32_t>(chosen, 1); s > 1; --s) {
    if (fits(side_at(window.width, s), side_at(window.height, s))) return s;
  }
  return 1;
}

ScreenArea area_of(const App& a, Screen screen) {
  const std::uint32_t chosen = chosen_scale(a);
  if (!a.services.window) return {chosen, 1, 1};
  const shell::PixelSize window = a.services.window->inner_size();
  const std::uint32_t s =
      screen_up(a, screen) ? largest_scale(chosen, window, fits_of(a, screen)) : chosen;
  // A window side smaller than the scale truncates to 0, so each side is raised to 1.
  return {s, std::max(side_at(window.width, s), 1), std::max(side_at(window.height, s), 1)};
}

std::uint32_t scale_of(const App& a, Screen screen) { return area_of(a, screen).scale; }

bool any_reduced(const App& a) {
  const std::uint32_t chosen = chosen_scale(a);
  for (const Screen s :
       {Screen::Menu, Screen::Panel, Screen::Readable, Screen::Slider, Screen::Credits}) {
    if (scale_of(a, s) < chosen) return true;
  }
  return false;
}

controls::UiPosition position_at(const App& a, Screen screen, PointerPoint p) {
  return at_scale(p, scale_of(a, screen));
}

controls::UiPosition position_on(const App& a, Screen screen) {
  return position_at(a, screen, a.pointer.pointer);
}

controls::UiPosition text_click_position(const App& a, PointerPoint p) {
  const bool question = a.services.text && ui::question_count(*a.services.text) > 0;
  return question ? at_scale(p, chosen_scale(a)) : position_at(a, Screen::Readable, p);
}

}  // namespace fit
