#include "tqview/src/app/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tqdata/src/font.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/text.hpp"
#include "tqview/src/ui/input/cursors.hpp"
#include "tqview/src/ui/input/screen_fit.hpp"
#include "tqview/src/ui/menus/credits_draw.hpp"
#include "tqview/src/ui/menus/film_draw.hpp"
#include "tqview/src/ui/menus/menu_draw.hpp"
#include "tqview/src/ui/panel/panel_draw.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/screens/gump_screen.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/screens/slider_draw.hpp"
#include "tqview/src/ui/text/readable_pages.hpp"
#include "tqview/src/ui/text/text_draw.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace draw {

namespace {

// The pointer and the layer in interface pixels, for the pieces drawn on it.
struct OverlayFrame {
  Canvas canvas;
  std::int32_t u = 1;
  std::int32_t cw = 0;
  std::int32_t ch = 0;
  std::int32_t px = 0;
  std::int32_t py = 0;
  std::array<double, 2> origin{0, 0};  // the view's top-left, world-screen pixels
  double zoom = 1;
};

// The overlay as a screen sees it: its own interface pixels where the
// screen fits at the chosen scale; else the window's pixels (the overlay is
// then sharp) at the screen's smaller scale.
struct ScreenFrame {
  std::int32_t u = 1;
  std::int32_t cw = 0;
  std::int32_t ch = 0;
};

ScreenFrame screen_frame(const App& a, const OverlayFrame& o, fit::Screen screen) {
  const fit::ScreenArea area = fit::area_of(a, screen);
  if (area.scale >= a.view.interface_scale || std::cmp_not_equal(o.u, a.view.interface_scale)) {
    return {o.u, o.cw, o.ch};
  }
  return {static_cast<std::int32_t>(area.scale), area.width, area.height};
}

bool text_holds_elements(const App& a) {
  const auto& t = a.services.text;
  return t && !t->elements.empty();
}

void draw_texts(App& a, OverlayFrame& o) {
  if (!a.services.text) return;
  TextView v;
  v.width = o.cw;
  v.height = o.ch;
  if (a.services.game) v.world = &a.services.game->world;
  if (a.services.game) v.data = a.services.game->world_data.get();
  if (a.screens.menu_art) v.art = &*a.screens.menu_art;
  v.gumps = &a.screens.gumps;
  v.camx = static_cast<float>(o.origin[0]);
  v.camy = static_cast<float>(o.origin[1]);
  v.f = static_cast<float>(o.zoom / std::max<std::uint32_t>(a.view.interface_scale, 1));
  ui::draw(*a.services.text, o.canvas, o.u, v);
  MenuArt* art = a.screens.menu_art ? &*a.screens.menu_art : nullptr;
  const ScreenFrame r = screen_frame(a, o, fit::Screen::Readable);
  ui::draw_readables(*a.services.text, o.canvas, art, r.u, r.cw, r.ch);
}

bool touch_buttons_shown(const App& a) { return a.options.touch_buttons && a.touch.touch_active; }

// Speech in the TrueType face is drawn at the screen's scale, so the
// overlay must be sharp for it.
bool speech_font_in_use(const App& a) { return a.services.text && a.services.text->speech_font; }

// Each piece below draws what is built of it. The item windows, texts,
// credits, film, slider, menus, options panel and cursor draw through their
// own modules (gumps, ui, credits, slider, menu, panel, mouse) once those
// exist; until then their steps hold the place in the order.
void draw_item_windows(App& a, OverlayFrame& o) { gumps::draw_windows(a, o.canvas, o.u); }
void draw_credits(App& a, OverlayFrame& o) {
  if (!a.screens.credits) return;
  const ScreenFrame c = screen_frame(a, o, fit::Screen::Credits);
  credits::draw(*a.screens.credits, o.canvas, c.u, c.cw, c.ch);
}

// The slider with the menu art, its number in the menus' fonts.
void draw_slider(App& a, OverlayFrame& o) {
  auto& s = a.screens;
  if (!s.slider || !s.menu_art) return;
  const FontSet* fonts = s.menu ? &s.menu->fonts : nullptr;
  static const Palette kNoColours{};
  const Palette& colours = s.menu ? s.menu->colours : kNoColours;
  const ScreenFrame f = screen_frame(a, o, fit::Screen::Slider);
  art::set_look(*s.menu_art, f.u, s.menu_art->smooth);
  slider::draw(*s.slider, o.canvas, *s.menu_art, fonts, colours, f.u, f.cw, f.ch);
}
// The dragged item over an item window that would take it.
void draw_dragged_item(App& a, OverlayFrame& o) {
  const auto& preview = a.screens.drop_preview;
  if (!a.screens.drag || !a.services.game) return;
  if (!preview || preview->layer != PreviewLayer::Interface) return;
  controls::draw_dragged(o.canvas, a.services.ui_cache, *a.services.game, a.screens.drag->item,
                         preview->x * o.u, preview->y * o.u);
}

// The options panel, then the toasts again over it.
void draw_panel(App& a, OverlayFrame& o) {
  if (!a.screens.panel) return;
  const ScreenFrame f = screen_frame(a, o, fit::Screen::Panel);
  panel::draw(*a.screens.panel, o.canvas, f.u, f.cw, f.ch);
  if (a.services.text) ui::draw_messages(*a.services.text, o.canvas, o.u, o.cw);
}

// The menu over a darkened screen, with the Avatar's name as the game has
// it; the toasts go over it again.
void draw_menu(App& a, OverlayFrame& o) {
  auto& s = a.screens;
  if (!screens::menu_open(s) || !s.menu_art) return;
  MenuState& m = *s.menu;
  const auto& g = a.services.game;
  if (g && g->data) m.avatar_name = g->data->avatar_name.value_or("");
  const ScreenFrame f = screen_frame(a, o, fit::Screen::Menu);
  art::set_look(*s.menu_art, f.u, s.menu_art->smooth);
  menu::draw(m, o.canvas, *s.menu_art, f.cw, f.ch);
  if (a.services.text) ui::draw_messages(*a.services.text, o.canvas, o.u, o.cw);
}

void draw_film(App& a, OverlayFrame& o) {
  if (a.screens.film) ui::draw_film(o.canvas, o.u, o.cw, o.ch, *a.screens.film);
}

// The controller's pointer, drawn at the overlay's scale.
void draw_software_cursor(App& a, OverlayFrame& o) {
  if (!a.pointer.software_cursor || !a.pointer.cursors) return;
  const auto cursor = mouse::draw_cursor(*a.pointer.cursors, *a.pointer.software_cursor,
                                         static_cast<std::uint32_t>(o.u));
  if (!cursor) return;
  canvas::draw_sprite(o.canvas, *cursor, o.px * o.u - cursor->hotspot_x,
                      o.py * o.u - cursor->hotspot_y);
}

// Four dimmed buttons down the right edge, each with its label in the
// text layer's game font 0 centred in it (halves truncating).
void draw_touch_buttons(App& a, OverlayFrame& o) {
  if (!a.services.text || !touch_buttons_shown(a) || screens::modal_up(a.screens)) return;
  static constexpr const char* kLabels[] = {"Menu", "Backpack", "Paperdoll", "Combat"};
  static const Palette kNoColours{};
  const auto& g = a.services.game;
  const Palette& colours = g && g->data ? g->data->palette : kNoColours;
  for (std::int32_t i = 0; i < 4; ++i) {
    const ScreenRect button{o.cw - 70, (o.ch - 90) / 2 + 24 * i, 64, 18};
    text::dim_rect(o.canvas, o.u, button);
    const auto label =
        font::render_text_styled(a.services.text->fonts, 0, {kLabels[i]}, colours, std::nullopt);
    if (!label) continue;
    const auto w = static_cast<std::int32_t>(label->width);
    const auto h = static_cast<std::int32_t>(label->height);
    text::draw_outlined(o.canvas, o.u, *label, button.x + (button.w - w) / 2,
                        button.y + (button.h - h) / 2);
  }
}

std::int32_t interface_pixel(double window_pixel, std::uint32_t scale) {
  return to_i32(std::trunc(window_pixel / scale));
}

}  // namespace

bool overlay_needed(const App& a) {
  const Screens& s = a.screens;
  return !s.gumps.windows.empty() || s.drag || text_holds_elements(a) || s.credits ||
         a.pointer.software_cursor || touch_buttons_shown(a) || screens::menu_open(s) || s.panel ||
         s.film || s.slider || s.gumps.bars_shown;
}

std::uint32_t overlay_scale(const App& a) {
  const bool readable = a.services.text && ui::readable_count(*a.services.text) > 0;
  const bool sharp = a.options.upscaler == 2 || readable || a.screens.panel || a.screens.drag ||
                     speech_font_in_use(a) || fit::any_reduced(a);
  return sharp ? std::max<std::uint32_t>(a.view.interface_scale, 1) : 1;
}

shell::PixelSize overlay_size(const App& a, const FrameView& f) {
  const double scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
  return {static_cast<std::uint32_t>(std::ceil(f.w / scale)),
          static_cast<std::uint32_t>(std::ceil(f.h / scale))};
}

shell::PixelSize paint_overlay(App& a, const FrameView& f, std::uint32_t u, bool needed) {
  const shell::PixelSize cells = overlay_size(a, f);
  const shell::PixelSize size =
      needed ? shell::PixelSize{cells.width * u, cells.height * u} : shell::PixelSize{1, 1};
  // Kept from frame to frame: only what the last overlay drew is cleared.
  a.frame.overlay_pixels.resize(std::size_t{size.width} * size.height * 4);
  auto canvas = canvas::make(a.frame.overlay_pixels, size.width, size.height);
  if (!canvas) return size;
  canvas->drawn = &a.frame.overlay_drawn;
  canvas::clear(*canvas, 0);
  if (!needed) return size;
  const std::uint32_t scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
  OverlayFrame o{*canvas,
                 static_cast<std::int32_t>(u),
                 static_cast<std::int32_t>(cells.width),
                 static_cast<std::int32_t>(cells.height),
                 interface_pixel(a.pointer.pointer.x, scale),
                 interface_pixel(a.pointer.pointer.y, scale)};
  o.origin = view_origin(a, f);
  o.zoom = f.zoom;
  draw_item_windows(a, o);
  draw_dragged_item(a, o);
  draw_texts(a, o);
  draw_credits(a, o);
  draw_film(a, o);
  draw_slider(a, o);
  draw_menu(a, o);
  draw_touch_buttons(a, o);
  draw_panel(a, o);
  draw_software_cursor(a, o);
  return size;
}

}  // namespace draw
