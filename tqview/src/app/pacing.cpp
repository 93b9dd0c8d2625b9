/*
 * Settles, after a batch of events, whether a frame is asked for and how long the loop may sleep.
 * `continuous` gathers everything that moves or is held, and `pace` turns its answer into a redraw
 * request and a wake-up time.
 */
#include "tqview/src/app/pacing.hpp"

#include <algorithm>
#include <cmath>

#include "tqview/src/ui/input/controls.hpp"

namespace app {

namespace {

// With the controllers turned off their sticks move nothing, so a stick
// left pushed must not keep frames coming.
bool pads_on(const App& a) { return a.options.pad && a.services.pads; }

bool stick_outside_dead_zone(const App& a) {
  if (!pads_on(a)) return false;
  const auto& pads = a.services.pads;
  const auto& stick = a.options.swap_sticks ? pads->left_stick : pads->right_stick;
  // The stick counts by its distance from the centre, not per axis: (0.3, 0.4) gives 0.5, which
  // passes a dead zone of 0.4 but not one of 0.5.
  return std::hypot(stick[0], stick[1]) > a.options.pad_deadzone;
}

bool pad_walking(const App& a) { return pads_on(a) && a.services.pads->walking; }

void request_redraw(App& a) {
  if (a.services.window) a.services.window->request_redraw();
}

}  // namespace

bool continuous(const App& a) {
  return a.frame.moving || controls::keyboard_walk(a.input.held_keys) != controls::KeyWalk{} ||
         a.input.jump_request || a.pointer.right_held || a.view.zoom_moving || pad_walking(a) ||
         stick_outside_dead_zone(a) || a.touch.first.has_value() ||
         a.view.target_zoom != a.view.shown_zoom;
}

void pace(App& a, shell::EventLoop& loop) {
  const shell::Instant now = a.services.clock->now();
  const bool busy = continuous(a);
  // The next deadline counts from now, not from the one missed, so a late wake-up is not followed
  // by a burst of frames.
  if (now >= a.frame.next_redraw) {
    a.frame.next_redraw = now + (a.frame.quick_idle ? shell::Duration(kQuickIdleRedraw)
                                                    : shell::Duration(kIdleRedraw));
    request_redraw(a);
  } else if (busy || a.frame.dirty) {
    request_redraw(a);
  }
  // Busy has already requested a redraw in one of the branches above, so no wake-up time is
  // needed.
  if (busy) {
    loop.set_wake_up(shell::WakeUp{});
    return;
  }
  shell::Instant wake = a.frame.next_redraw;
  // The controllers are polled only when the loop wakes, so active input shortens the sleep: with
  // the redraw 80 ms away, the wake-up comes after 16 ms.
  if (pads_on(a) && a.services.pads->input_active) wake = std::min(wake, now + kPadWake);
  loop.set_wake_up(shell::WakeUp{wake});
}

}  // namespace app
