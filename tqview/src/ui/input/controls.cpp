#include "tqview/src/ui/input/controls.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <limits>
#include "tqengine/src/usecode/procs.hpp"

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/input/clicks.hpp"
#include "tqview/src/ui/input/menu_perform.hpp"
#include "tqview/src/ui/input/screen_fit.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/pointer/drop.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/text/text_input.hpp"

namespace controls {

namespace {

using shell::event::MouseButton;

bool primary(const App& a, MouseButton b) {
  return b == (a.options.left_handed ? MouseButton::Right : MouseButton::Left);
}

// The slider's buttons and knob take the primary button where its art is
// drawn; any other button cancels.
void slider_button(App& a, MouseButton button, bool pressed) {
  SliderState& s = *a.screens.slider;
  if (pressed && primary(a, button)) {
    const UiPosition at = fit::position_on(a, fit::Screen::Slider);
    const auto& art = a.screens.menu_art;
    if (const auto answer = art ? slider::click(s, *art, at.x, at.y) : std::nullopt)
      answer_request(a, *answer);
  } else if (pressed) {
    answer_request(a, SliderAnswer{false, s.value});
  } else {
    slider::release(s);
    a.pointer.left_held = false;
    a.pointer.right_held = false;
  }
  a.frame.dirty = true;
}

// A press moves the pointer's drag this far (across plus down) before it
// is a drag or a pan rather than a click.
constexpr double kClickSlop = 6.0;

void release_both(App& a) {
  a.pointer.left_held = false;
  a.pointer.right_held = false;
}

// The primary button acts where it lands on the panel; any other closes it.
void panel_button(App& a, MouseButton button, bool pressed) {
  if (!pressed) return release_both(a);
  if (primary(a, button)) {
    const UiPosition at = fit::position_on(a, fit::Screen::Panel);
    book::change(a, panel::hit(*a.screens.panel, at.x, at.y));
  } else {
    book::change(a, OptionChange{true, true, 0, 0, false});
  }
  a.frame.dirty = true;
}

// The primary button chooses the menu's button under the pointer, the
// other one steps back; a choice is carried out only with the event loop
// at hand, which quitting needs.
void menu_button(App& a, MouseButton button, bool pressed, shell::EventLoop* loop) {
  if (!pressed) return release_both(a);
  a.frame.dirty = true;
  if (!a.screens.menu || button == MouseButton::Middle) return;
  if (!primary(a, button)) return menu::back(*a.screens.menu);
  const UiPosition at = fit::position_on(a, fit::Screen::Menu);
  const auto action = menu::click_at(*a.screens.menu, at.x, at.y);
  if (action && loop) menu::perform(a, *action, *loop);
}

void world_button(App& a, MouseButton button, bool pressed) {
  if (button == MouseButton::Middle) {
    auto& hold = a.pointer.clicks.middle_hold;
    hold = pressed ? std::optional(ClickAnchor{a.pointer.pointer.x, a.pointer.pointer.y})
                   : std::nullopt;
    return;
  }
  if (button != MouseButton::Left && button != MouseButton::Right) return;
  if (primary(a, button)) return left_button(a, pressed);
  right_button(a, pressed);
}

// The window under a press moves with the pointer by whole interface
// pixels, the bars window too.
void move_window(App& a, PointerPoint to) {
  auto& press = *a.pointer.clicks.window_press;
  const auto scale = static_cast<double>(std::max<std::uint32_t>(a.view.interface_scale, 1));
  const auto dx = static_cast<std::int32_t>((to.x - press.anchor.x) / scale);
  const auto dy = static_cast<std::int32_t>((to.y - press.anchor.y) / scale);
  auto& windows = a.screens.gumps.windows;
  const auto it = std::find_if(windows.begin(), windows.end(),
                               [&](const GumpRecord& r) { return r.item == press.item; });
  if (it != windows.end()) {
    it->x += dx;
    it->y += dy;
  }
  if (press.item == kBarsWindow) {
    a.screens.gumps.bars_x += dx;
    a.screens.gumps.bars_y += dy;
  }
  press.anchor.x += dx * scale;
  press.anchor.y += dy * scale;
  a.pointer.pointer = to;
  a.frame.dirty = true;
}

void note_left_move(App& a, PointerPoint to) {
  const auto& press = a.pointer.left_press;
  if (!press || a.pointer.clicks.moved) return;
  if (std::abs(to.x - press->point.x) + std::abs(to.y - press->point.y) > kClickSlop) {
    a.pointer.clicks.moved = true;
  }
}

// The middle button pans in any state; a moved left press pans only the
// free camera, and not while an item is dragged.
void pan_camera(App& a, PointerPoint to) {
  auto& p = a.pointer;
  const bool free = !a.view.camera_follows || !screens::avatar_controlled(a);
  const bool left_pan = p.left_press && p.clicks.moved && free && !a.screens.drag;
  if (!p.clicks.middle_hold && !left_pan) return;
  ClickAnchor from = p.clicks.middle_hold
                         ? *p.clicks.middle_hold
                         : ClickAnchor{p.left_press->point.x, p.left_press->point.y};
  const double zoom = view_zoom(a);
  a.view.camera_follows = false;
  a.view.camera[0] -= static_cast<float>((to.x - from.x) / zoom);
  a.view.camera[1] -= static_cast<float>((to.y - from.y) / zoom);
  if (p.clicks.middle_hold) {
    p.clicks.middle_hold = ClickAnchor{to.x, to.y};
  } else {
    p.left_press->point = to;
    p.panning = true;
  }
  a.frame.dirty = true;
}

// The slider's knob, the menu's highlight and the panel's selection follow
// the pointer, each read at the scale its screen was drawn at.
// Each is read only when its screen is open: a reading asks the window its
// size, and most pointer moves are over the world.
void hover_screens(App& a) {
  using fit::Screen;
  auto& s = a.screens;
  if (s.slider) {
    const UiPosition on = fit::position_on(a, Screen::Slider);
    if (slider::drag_to(*s.slider, on.x, on.y)) a.frame.dirty = true;
  }
  if (screens::menu_open(s)) {
    const UiPosition on = fit::position_on(a, Screen::Menu);
    if (menu::highlight_at(*s.menu, on.x, on.y)) a.frame.dirty = true;
  }
  if (s.panel) {
    const UiPosition on = fit::position_on(a, Screen::Panel);
    if (panel::hover(*s.panel, on.x, on.y)) a.frame.dirty = true;
  }
}

}  // namespace

void pointer_moved(App& a, double x, double y) {
  const PointerPoint to{x, y};
  if (a.pointer.clicks.window_press) return move_window(a, to);
  note_left_move(a, to);
  if (a.pointer.clicks.moved) start_drag(a);
  pan_camera(a, to);
  a.pointer.pointer = to;
  hover_screens(a);
  // Questions are never drawn smaller: their replies take the chosen scale.
  const UiPosition at = interface_position(a);
  ui::hover_text(a, at.x, at.y);
}

void mouse_button(App& a, MouseButton button, bool pressed, shell::EventLoop* loop) {
  if (a.screens.slider) return slider_button(a, button, pressed);
  if (a.screens.film) {
    if (pressed) view::end_film(a);
    return;
  }
  if (a.screens.panel) return panel_button(a, button, pressed);
  if (a.screens.credits) {
    if (pressed) menu::end_credits(a);
    return;
  }
  if (screens::menu_open(a.screens)) return menu_button(a, button, pressed, loop);
  world_button(a, button, pressed);
}

void answer_request(App& a, const SliderAnswer& answer) {
  if (!a.screens.slider) return;
  const SliderState closed = *a.screens.slider;
  a.screens.slider.reset();
  a.frame.dirty = true;
  auto& game = a.services.game;
  if (closed.purpose == slider_purpose::kScript && game && game->scripts) {
    procs::finish(game->scripts->machine, closed.process, closed.value);
  }
  if (closed.purpose != slider_purpose::kScript) answer_split(a, closed, answer.accepted);
}

KeyWalk keyboard_walk(const std::set<app::KeyCode>& held) {
  using K = app::KeyCode;
  const auto down = [&](K a, K b) { return held.contains(a) || held.contains(b) ? 1 : 0; };
  return {down(K::ArrowRight, K::KeyD) - down(K::ArrowLeft, K::KeyA),
          down(K::ArrowDown, K::KeyS) - down(K::ArrowUp, K::KeyW)};
}

}  // namespace controls
