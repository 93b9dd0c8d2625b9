/*
 * Turns finger events into pointer actions in two stages. The touch_start, touch_move, touch_end,
 * touch_cancel and touch_hold rules change only the TouchState and return a list; touch_actions
 * then plays that list into the App, mostly through the mouse controls. The first finger owns the
 * gesture: when it lifts or is cancelled, both fingers are forgotten. A press that becomes a walk
 * or a two-finger gesture is cancelled first, so it does not also end as a click.
 */
#include "tqview/src/ui/input/touch.hpp"

#include <cmath>
#include <limits>

#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/pointer/drag.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/view/zoom.hpp"

namespace controls {

namespace {

using Kind = TouchAction::Kind;

double distance(PointerPoint a, PointerPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

TouchAction move_to(PointerPoint p) { return {Kind::Move, p, 0}; }
TouchAction just(Kind k) { return {k, {}, 0}; }

// A pinch zooms by the ratio of the fingers' distances, one wheel step for
// each factor of 1.25.
constexpr double kStepFactor = 1.25;

// The button finger is left alone, as it is tracked apart from the gesture.
void clear_fingers(TouchState& t) {
  t.first.reset();
  t.second.reset();
  t.walking = false;
  t.two_finger = false;
  t.touch_walk = false;
  t.pinch = Pinch{};
}

Finger* finger_of(TouchState& t, std::uint64_t id) {
  if (t.first && t.first->id == id) return &*t.first;
  if (t.second && t.second->id == id) return &*t.second;
  return nullptr;
}

TouchActions pinch_zoom(TouchState& t) {
  Pinch& p = t.pinch;
  const double g = distance(t.first->point, t.second->point);
  const double h = p.reference;
  // The slop holds back only the first zoom of a pinch. The negated comparisons also turn away
  // zero and NaN distances.
  if (!(g > 0) || !(h > 0) || !(std::abs(g - p.last) > t.slop)) return {};
  const PointerPoint middle{(t.first->point.x + t.second->point.x) / 2,
                            (t.first->point.y + t.second->point.y) / 2};
  p.reference = g;
  // The difference from minus infinity is infinite, so after the first zoom each further move
  // passes the slop test.
  p.last = -std::numeric_limits<double>::infinity();
  p.zoomed = true;
  // The pointer moves to the middle first, so it is there when the zoom is carried out. Fingers
  // going from 100 to 125 pixels apart give one step, and from 100 to 80 minus one.
  return {move_to(middle), {Kind::Zoom, {}, std::log(g / h) / std::log(kStepFactor)}};
}

// A quick, still touch: down less than the tap time and never moved.
bool tapped(const Finger& f, shell::Instant now) { return !f.moved && now - f.since < kTap; }

}  // namespace

TouchActions touch_start(TouchState& t, std::uint64_t finger, PointerPoint point,
                         shell::Instant now, double slop) {
  if (!t.first) {
    // Also clears touch_walk, so walking has to be allowed again after each first finger lands, or
    // touch_hold does nothing.
    clear_fingers(t);
    t.first = Finger{finger, now, point, point, false};
    t.slop = slop;
    return {move_to(point), just(Kind::Press)};
  }
  if (t.second || t.first->id == finger) return {};
  t.second = Finger{finger, now, point, point, false};
  // While walking, a second finger neither cancels nor pinches; touch_end may make it a jump.
  if (t.walking) return {};
  t.two_finger = true;
  const double d = distance(t.first->point, point);
  t.pinch = Pinch{true, d, d, false};
  return {just(Kind::Cancel)};
}

TouchActions touch_move(TouchState& t, std::uint64_t finger, PointerPoint point) {
  Finger* f = finger_of(t, finger);
  if (!f) return {};
  f->point = point;
  // Once set, this stays set, so a finger that wanders off and comes back is no tap.
  if (distance(point, f->start) > t.slop) f->moved = true;
  if (t.two_finger) {
    if (t.second && t.pinch.active) return pinch_zoom(t);
    // With the second finger gone, the first stays silent until it lifts, rather than dragging the
    // pointer after a pinch.
    return {};
  }
  if (t.first && f == &*t.first && (f->moved || t.walking)) return {move_to(point)};
  return {};
}

TouchActions touch_end(TouchState& t, std::uint64_t finger, shell::Instant now) {
  // Checked first, so that lifting a finger that pressed a button releases no mouse button.
  if (t.button_finger == finger) {
    t.button_finger.reset();
    return {};
  }
  if (t.second && t.second->id == finger) {
    const Finger gone = *t.second;
    t.second.reset();
    if (t.walking) return tapped(gone, now) ? TouchActions{just(Kind::Jump)} : TouchActions{};
    if (t.two_finger && tapped(gone, now) && !t.pinch.zoomed) return {just(Kind::SecondaryClick)};
    return {};
  }
  if (!t.first || t.first->id != finger) return {};
  // Read before clear_fingers resets both flags. The press of such a gesture was already
  // cancelled, so it gets no release.
  const bool gesture = t.walking || t.two_finger;
  clear_fingers(t);
  if (gesture) return {};
  return {just(Kind::Release)};
}

TouchActions touch_cancel(TouchState& t, std::uint64_t finger) {
  if (t.button_finger == finger) {
    t.button_finger.reset();
    return {};
  }
  if (t.second && t.second->id == finger) {
    t.second.reset();
    return {};
  }
  if (!t.first || t.first->id != finger) return {};
  const bool walking = t.walking;
  clear_fingers(t);
  if (walking) return {};
  return {just(Kind::Cancel)};
}

TouchActions touch_hold(TouchState& t, shell::Instant now) {
  if (!t.first || !t.touch_walk || t.walking || t.two_finger) return {};
  if (now - t.first->since < kLongPress) return {};
  t.walking = true;
  // Moves within the slop were not passed on, so the pointer is brought to the finger's present
  // point here.
  return {just(Kind::Cancel), move_to(t.first->point)};
}

namespace {

shell::event::MouseButton primary_button(const App& a, bool primary) {
  using shell::event::MouseButton;
  // Left for the primary button, right for the secondary, and the two exchanged for a left-handed
  // player.
  return primary != a.options.left_handed ? MouseButton::Left : MouseButton::Right;
}

// The mouse controls forget the primary press as if it never came.
void cancel_press(App& a) {
  auto& p = a.pointer;
  p.left_press.reset();
  p.clicks.moved = false;
  p.left_held = false;
  p.swallow_release = false;
  p.holding = false;
  p.panning = false;
  a.input.block_request = false;
  a.screens.drag_candidate.reset();
  // A drag the press started ends here too: its release will never come.
  a.screens.drag.reset();
  controls::drag_preview(a);
}

void jump(App& a) {
  if (!a.view.camera_follows || !screens::avatar_controlled(a) || screens::text_holds_avatar(a))
    return;
  a.input.jump_request = true;
  a.input.jump_at_pointer = true;
  // With the primary button held for walking, its coming release is marked to be swallowed and its
  // press dropped, so the jump does not end in a click as well.
  a.pointer.swallow_release = a.pointer.left_held;
  a.pointer.left_press.reset();
}

void carry_out(App& a, const TouchAction& action) {
  switch (action.kind) {
    case Kind::Move:
      a.touch.touch_active = true;
      return pointer_moved(a, action.point.x, action.point.y);
    case Kind::Press: return mouse_button(a, primary_button(a, true), true);
    case Kind::Release: return mouse_button(a, primary_button(a, true), false);
    case Kind::Cancel: return cancel_press(a);
    case Kind::Jump: return jump(a);
    case Kind::Zoom: return view::wheel_zoom(a, static_cast<float>(action.steps));
    case Kind::SecondaryClick:
      mouse_button(a, primary_button(a, false), true);
      return mouse_button(a, primary_button(a, false), false);
  }
}

}  // namespace

void touch_actions(App& a, const TouchActions& actions) {
  for (const TouchAction& action : actions) {
    carry_out(a, action);
    a.frame.dirty = true;
  }
}

}  // namespace controls
