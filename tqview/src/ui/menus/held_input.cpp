/*
 * Resets the App fields that describe input still in progress. forget builds on release_pointer
 * and adds the keys and touch walking, so that nothing pressed before a change of screen goes on
 * acting after it.
 */
#include "tqview/src/ui/menus/held_input.hpp"

namespace held_input {

void release_pointer(App& a) {
  a.pointer.left_held = false;
  a.pointer.right_held = false;
  a.pointer.left_press.reset();
  a.pointer.holding = false;
  a.pointer.panning = false;
  a.pointer.clicks.moved = false;
  a.pointer.clicks.middle_hold.reset();
  a.pointer.clicks.window_press.reset();
  // A drag ends without a drop.
  a.screens.drag_candidate.reset();
  a.screens.drag.reset();
  a.screens.drop_preview.reset();
  a.pointer.cursor_override.reset();
}

void forget(App& a) {
  a.input.held_keys.clear();
  release_pointer(a);
  a.touch.walking = false;
  a.screens.drag.reset();
}

}  // namespace held_input
