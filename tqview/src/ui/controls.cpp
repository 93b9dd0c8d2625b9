/*
 * Turns mouse, finger and key input into the App's shared held state, and works out from that
 * state where the Avatar should walk. A mouse button goes to an open slider first, then to the
 * film, then to the credits, and only then to the held flags. `walk_direction` combines the
 * pointer last stored by `pointer_moved` with the camera rectangle of `view_origin`, both brought
 * to game pixels by the same zoom.
 */
#include "tqview/src/ui/controls.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <limits>
#include "tqengine/src/usecode/procs.hpp"

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/film.hpp"
#include "tqview/src/ui/menu.hpp"
#include "tqview/src/ui/modal.hpp"

namespace controls {

namespace {

using shell::event::MouseButton;

// A slider with this purpose was opened for a script, which gets the number when the slider
// closes.
constexpr std::uint8_t kPurposeScriptNumber = 5;

// The left-handed option swaps the roles: the right button is then the primary one.
bool primary(const App& a, MouseButton b) {
  return b == (a.options.left_handed ? MouseButton::Right : MouseButton::Left);
}

// A press of a button other than the primary closes the slider at its present value. A release
// ends the drag and clears both held flags, so a button held since before the slider opened does
// not stay held. The branches must exclude each other, because `answer_request` leaves no slider
// to write to.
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

// The window's pixels a game pixel covers; the view never zooms out past 1.
double view_zoom(const App& a) {
  const float z = a.view.shown_zoom;
  // A NaN zoom fails the comparison too and becomes 1, so the divisions by this value never meet
  // zero or NaN.
  return z >= 1.0f ? z : 1.0;
}

// Casting a double outside the integer's range is undefined, so the value is clamped first; NaN
// would pass through the clamp and is made 0 beforehand.
std::int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// The Avatar's screen point, each division truncating on its own.
std::array<std::int64_t, 2> screen_point(const StoredItem& s) {
  const std::int64_t x = s.x;
  const std::int64_t y = s.y;
  // At x 8, y 7, z 0 the first value is 2 - 1 = 1, where (8 - 7) / 4 would give 0; folding the
  // divisions together shifts the point.
  return {x / 4 - y / 4, x / 8 + y / 8 - s.z};
}

}  // namespace

// Gives the view's top left corner and its size in game pixels. A window of 800 by 600 at zoom 2
// shows 400 by 300, so a camera at (1000, 500) without shake puts the corner at (800, 350).
// Without a window the size is zero and the corner is the camera point itself.
ViewOrigin view_origin(const App& a) {
  shell::PixelSize size{0, 0};
  if (a.services.window) size = a.services.window->inner_size();
  const double zoom = view_zoom(a);
  const double w = size.width / zoom;
  const double h = size.height / zoom;
  return {a.view.camera[0] + a.view.shake[0] - w / 2, a.view.camera[1] + a.view.shake[1] - h / 2, w,
          h};
}

std::optional<mouse::PointerWalk> walk_direction(const App& a) {
  if (!a.view.camera_follows || !screens::avatar_controlled(a) || screens::modal_up(a.screens))
    return std::nullopt;
  const auto avatar = world::stored_record(a.services.game->world, 1);
  if (!avatar) return std::nullopt;
  const ViewOrigin v = view_origin(a);
  const double zoom = view_zoom(a);
  const double px = a.pointer.pointer.x / zoom;
  const double py = a.pointer.pointer.y / zoom;
  // Touch and the walking mode measure from the Avatar's own screen point, wherever it is in the
  // view. The other case passes on just the pointer's place within the view and the view's size.
  if (a.touch.touch_active || a.pointer.pointer_mode == kPointerWalking) {
    const auto [ax, ay] = screen_point(*avatar);
    const double dx = std::floor(px + v.x) - double(ax);
    // The added 6 makes the vertical distance zero when the pointer is 6 game pixels above the
    // Avatar's point.
    const double dy = std::floor(py + v.y) - double(ay) + 6;
    return mouse::walk_direction_analogue(saturate(dx), saturate(dy),
                                          static_cast<std::uint32_t>(saturate(v.w)),
                                          static_cast<std::uint32_t>(saturate(v.h)));
  }
  return mouse::walk_direction(saturate(std::floor(px)), saturate(std::floor(py)), saturate(v.w),
                               saturate(v.h));
}

void pointer_moved(App& a, double x, double y) { a.pointer.pointer = {x, y}; }

// A press ends the film or the credits and a release during them is dropped, so neither changes
// the held flags.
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
  // The copy outlives the reset. The slider is gone before the script is told, so whatever
  // `finish` sets off finds the slot empty.
  const SliderState closed = *a.screens.slider;
  a.screens.slider.reset();
  a.frame.dirty = true;
  auto& game = a.services.game;
  // The script gets the slider's value whether the answer accepts or not.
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
      // The first finger down takes the first slot and a different one the second; further fingers
      // are ignored. The place is stored twice, and a move rewrites `point` alone, so the other
      // copy keeps where the finger began.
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
      // Lifting the first finger also ends walking and the two-finger state. A second finger still
      // down stays in its slot and does not move up to the first.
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

// Each axis is -1, 0 or 1, with y growing downwards. Right and D together still give 1, D and A
// cancel to 0, and D with W gives (1, -1).
KeyWalk keyboard_walk(const std::set<app::KeyCode>& held) {
  using K = app::KeyCode;
  const auto down = [&](K a, K b) { return held.contains(a) || held.contains(b) ? 1 : 0; };
  return {down(K::ArrowRight, K::KeyD) - down(K::ArrowLeft, K::KeyA),
          down(K::ArrowDown, K::KeyS) - down(K::ArrowUp, K::KeyW)};
}

// A single finger presses the pointer; a second one turns it into a gesture.
bool touch_holds_press(const App& a) { return a.touch.first.has_value() && !a.touch.two_finger; }

}  // namespace controls
