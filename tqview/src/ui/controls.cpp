#include "tqview/src/ui/controls.hpp"

#include "tqengine/src/usecode/procs.hpp"
#include "tqview/src/ui/menu.hpp"
#include "tqview/src/ui/view.hpp"

namespace controls {

namespace {

using shell::event::MouseButton;

constexpr std::uint8_t kPurposeScriptNumber = 5;

bool primary(const App& a, MouseButton b) {
  return b == (a.options.left_handed ? MouseButton::Right : MouseButton::Left);
}

void slider_button(App& a, MouseButton button, bool pressed) {
  if (pressed && !primary(a, button)) {
    answer_request(a, SliderAnswer{false, a.screens.slider->value});
  } else if (!pressed) {
    a.screens.slider->held_button = 0;
    a.screens.slider->dragging = false;
    a.pointer.left_held = false;
    a.pointer.right_held = false;
  }
  a.frame.dirty = true;
}

}  // namespace

void pointer_moved(App& a, double x, double y) { a.pointer.pointer = {x, y}; }

void mouse_button(App& a, MouseButton button, bool pressed) {
  if (a.screens.slider) return slider_button(a, button, pressed);
  if (a.screens.film) {
    if (pressed) view::end_film(a);
    return;
  }
  if (a.screens.credits) {
    if (pressed) menu::end_credits(a);
    return;
  }
  if (button == MouseButton::Left || button == MouseButton::Right) {
    const bool left = primary(a, button);
    (left ? a.pointer.left_held : a.pointer.right_held) = pressed;
    a.frame.dirty = true;
  }
}

void answer_request(App& a, const SliderAnswer& answer) {
  if (!a.screens.slider) return;
  const SliderState closed = *a.screens.slider;
  a.screens.slider.reset();
  a.frame.dirty = true;
  auto& game = a.services.game;
  if (closed.purpose == kPurposeScriptNumber && game && game->scripts) {
    procs::finish(game->scripts->machine, static_cast<std::uint16_t>(closed.target), closed.value);
  }
  (void)answer;  // a stack move on accept comes with the item moves
}

void touch(App& a, const shell::event::Touch& t, shell::Instant now, double slop) {
  using shell::event::TouchPhase;
  (void)slop;  // the tap's reach, for the gesture rules
  const PointerPoint point{t.x, t.y};
  auto& first = a.touch.first;
  switch (t.phase) {
    case TouchPhase::Started:
      if (!first)
        first = Finger{t.finger, now, point, point};
      else if (!a.touch.second && first->id != t.finger)
        a.touch.second = Finger{t.finger, now, point, point};
      break;
    case TouchPhase::Moved:
      if (first && first->id == t.finger) first->point = point;
      if (a.touch.second && a.touch.second->id == t.finger) a.touch.second->point = point;
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (a.touch.second && a.touch.second->id == t.finger) a.touch.second.reset();
      if (first && first->id == t.finger) {
        first.reset();
        a.touch.walking = false;
        a.touch.two_finger = false;
      }
      break;
  }
  a.frame.dirty = true;
}

KeyWalk keyboard_walk(const std::set<app::KeyCode>& held) {
  using K = app::KeyCode;
  const auto down = [&](K a, K b) { return held.contains(a) || held.contains(b) ? 1 : 0; };
  return {down(K::ArrowRight, K::KeyD) - down(K::ArrowLeft, K::KeyA),
          down(K::ArrowDown, K::KeyS) - down(K::ArrowUp, K::KeyW)};
}

// A single finger presses the pointer; a second one turns it into a gesture.
bool touch_holds_press(const App& a) { return a.touch.first.has_value() && !a.touch.two_finger; }

}  // namespace controls
