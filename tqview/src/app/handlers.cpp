/*
 * Turns the window system's events into changes of the App. On resume the window and its presenter
 * are made, and after that window_event passes each event to the handler for its type. Handlers
 * mostly record input or mark the frame dirty, and the drawing itself waits for the redraw event.
 * Mouse events that merely repeat a touch are dropped before they reach the controls.
 */
#include "tqview/src/app/handlers.hpp"

#include <cmath>
#include <type_traits>

#include "tqview/src/app/auto_scale.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/app/key_chain.hpp"
#include "tqview/src/app/pacing.hpp"
#include "tqview/src/app/touch_events.hpp"
#include "tqview/src/app/window_icon.hpp"
#include "tqview/src/platform/gl_window.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/menus/held_input.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/view/zoom.hpp"

namespace app {

namespace {

namespace ev = shell::event;

// The platform follows a touch with mouse events of its own at the same
// place; those would move the pointer twice and click twice.
constexpr auto kEchoTime = std::chrono::milliseconds(500);
constexpr double kEchoReach = 2.0;

// Both limits are exclusive and measured from where and when the touch began: a mouse event 200 ms
// later and 1 away is an echo, while one 500 ms later or 2 away is not.
bool touch_echo(const App& a, PointerPoint p) {
  const auto& start = a.touch.touch_start;
  if (!start) return false;
  const auto age = a.services.clock->now() - start->at;
  return age < kEchoTime && std::hypot(p.x - start->point.x, p.y - start->point.y) < kEchoReach;
}

void fail_window(App& a, shell::EventLoop& loop, Error cause) {
  a.services.error = std::move(cause).context("window / GPU init failed");
  loop.exit();
}

void resized(App& a, shell::PixelSize size) {
  // A window of no size is not passed to the presenter; redraw skips such a window as well.
  if (a.services.presenter && size.width > 0 && size.height > 0) {
    a.services.presenter->resize(size);
  }
  auto_scale(a);
  a.frame.dirty = true;
}

void focused(App& a, bool on) {
  a.input.focused = on;
  if (on) return;
  // The release of a key may go to another window once the focus is lost, so a key kept here could
  // stay held for good.
  a.input.held_keys.clear();
  held_input::release_pointer(a);
}

void pointer_moved(App& a, PointerPoint p) {
  // Stored even for an echo, because button() tests this position to tell whether its click is an
  // echo too.
  a.pointer.raw_pointer = p;
  if (touch_echo(a, p)) return;
  a.pointer.pointer_mode = kPointerMouse;
  // The mouse placed the pointer: a controller's jump or click now aims
  // where the mouse left it, not where the stick did.
  a.pointer.stick_placed = false;
  if (a.options.touch_buttons && a.touch.touch_active) {
    a.touch.touch_active = false;
    a.frame.dirty = true;
  }
  controls::pointer_moved(a, p.x, p.y);
}

void wheel(App& a, const ev::Wheel& w) {
  // Pixel deltas are brought to the size of lines: 80 pixels count as 2.
  const float delta = w.in_lines ? w.dy : w.dy / 40.0f;
  auto& s = a.screens;
  if (s.panel && delta != 0) {
    // One step for each wheel event, however large the delta.
    panel::scroll(*s.panel, delta < 0 ? 1 : -1);
    a.frame.dirty = true;
  } else if (!screens::menu_open(s) && !s.credits && !s.film && !s.slider) {
    view::wheel_zoom(a, delta);
  }
}

void button(App& a, shell::EventLoop& loop, const ev::Button& b) {
  if (touch_echo(a, a.pointer.raw_pointer)) return;
  if (b.pressed) a.pointer.aim_source = kAimMouse;
  controls::mouse_button(a, b.button, b.pressed, &loop);
}

}  // namespace

void resumed(App& a, shell::EventLoop& loop) {
  // A later resume finds the window already there and changes nothing.
  if (a.services.window) return;
  const shell::WindowAttributes attributes{
      window::kTitle, {window::kWidth, window::kHeight}, window_icon()};
  auto made = loop.create_window(attributes);
  if (!made) return fail_window(a, loop, std::move(made).error());
  // Kept in a local until the presenter exists too, so a failure leaves the App with neither, and
  // redraw then returns at once.
  std::shared_ptr<shell::Window> shown = std::move(*made);
  auto presenter = loop.create_presenter(*shown);
  if (!presenter) return fail_window(a, loop, std::move(presenter).error());
  shown->request_redraw();
  a.options.fullscreen = a.services.settings_copy.fullscreen;
  if (a.options.fullscreen) shown->set_fullscreen(true);
  const shell::PixelSize size = shown->inner_size();
  // Until the first pointer event the pointer rests in the middle of the window.
  a.pointer.pointer = {size.width / 2.0, size.height / 2.0};
  a.services.window = std::move(shown);
  a.services.presenter = std::move(*presenter);
  auto_scale(a);
}

void window_event(App& a, shell::EventLoop& loop, const shell::WindowEvent& event) {
  // The branch is picked at compile time for each type the event can hold. A new type without a
  // branch stops the build at the static_assert, so it cannot be dropped unnoticed.
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::Resized>)
          resized(a, e.size);
        else if constexpr (std::is_same_v<E, ev::CloseRequested>)
          loop.exit();
        else if constexpr (std::is_same_v<E, ev::Focused>)
          focused(a, e.on);
        else if constexpr (std::is_same_v<E, ev::Key>)
          key_event(a, loop, e);
        else if constexpr (std::is_same_v<E, ev::ModifiersChanged>)
          a.input.modifiers = e.modifiers;
        else if constexpr (std::is_same_v<E, ev::PointerMoved>)
          pointer_moved(a, {e.x, e.y});
        else if constexpr (std::is_same_v<E, ev::Wheel>)
          wheel(a, e);
        else if constexpr (std::is_same_v<E, ev::Button>)
          button(a, loop, e);
        else if constexpr (std::is_same_v<E, ev::Touch>)
          touch_event(a, e);
        else if constexpr (std::is_same_v<E, ev::RedrawRequested>)
          draw::redraw(a);
        else
          static_assert(!sizeof(E), "a window event without a handler");
      },
      event);
}

}  // namespace app
