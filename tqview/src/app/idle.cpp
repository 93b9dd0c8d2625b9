// The idle upkeep between batches of events (app::about_to_wait).
#include <chrono>

#include "tqview/src/app/handlers.hpp"
#include "tqview/src/app/pacing.hpp"
#include "tqview/src/app/pad_buttons.hpp"
#include "tqview/src/ui/controls.hpp"
#include "tqview/src/ui/cursors.hpp"

namespace app {

namespace {

constexpr auto kLongPress = std::chrono::milliseconds(200);

// A first finger held still long enough walks the Avatar toward it.
void touch_hold(App& a) {
  auto& t = a.touch;
  if (!t.first || !t.touch_walk || t.walking || t.two_finger) return;
  if (a.services.clock->now() - t.first->since < kLongPress) return;
  t.walking = true;
  a.pointer.left_press.reset();
  a.pointer.holding = false;
  a.pointer.panning = false;
  a.screens.drag.reset();
  controls::pointer_moved(a, t.first->point.x, t.first->point.y);
  a.pointer.pointer_mode = kPointerWalking;
  a.frame.dirty = true;
}

}  // namespace

// The controller's pointer stick and the dragged item's preview come with
// their own parts of the player; each takes its place in this order, before
// the cursor's choice and the pacing.
void about_to_wait(App& a, shell::EventLoop& loop) {
  pad_buttons(a, loop);
  touch_hold(a);
  mouse::cursor_upkeep(a);
  pace(a, loop);
}

}  // namespace app
