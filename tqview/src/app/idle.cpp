// The idle upkeep between batches of events (app::about_to_wait).
#include <chrono>

#include "tqview/src/app/handlers.hpp"
#include "tqview/src/app/pacing.hpp"
#include "tqview/src/app/pad_buttons.hpp"
#include "tqview/src/ui/input/cursors.hpp"
#include "tqview/src/ui/input/stick_pointer.hpp"
#include "tqview/src/ui/input/touch.hpp"
#include "tqview/src/ui/pointer/drag.hpp"

namespace app {

namespace {

// A first finger held still long enough walks the Avatar toward it.
void touch_hold(App& a) {
  const auto actions = controls::touch_hold(a.touch, a.services.clock->now());
  if (actions.empty()) return;
  controls::touch_actions(a, actions);
  a.pointer.pointer_mode = kPointerWalking;
}

}  // namespace

// The dragged item's preview follows the pointer moves of this batch
// before the cursor's choice and the pacing, so that a moved ghost marks
// the frame dirty and is drawn at once.
void about_to_wait(App& a, shell::EventLoop& loop) {
  pad_buttons(a, loop);
  pad::stick_pointer(a);
  touch_hold(a);
  if (a.screens.drag) controls::drag_preview(a);
  mouse::cursor_upkeep(a);
  pace(a, loop);
}

}  // namespace app
