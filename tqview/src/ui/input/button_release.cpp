/*
 * Ends what a held controller button started, through the mouse's own release code where the world
 * has the input.
 */
#include "tqview/src/ui/input/button_release.hpp"

#include <utility>

#include "tqview/src/ui/input/clicks.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace controls {

void release_action(App& a, const HeldAction& action) {
  using Kind = HeldAction::Kind;
  // With a screen up just the held flag is cleared: the full left release could click or drop an
  // item in the world behind it.
  const bool world = !screens::modal_up(a.screens);
  switch (action.kind) {
    case Kind::LeftButton:
      if (world) return left_button(a, false);
      a.pointer.left_held = false;
      break;
    case Kind::RightButton:
      if (world) return right_button(a, false);
      a.pointer.right_held = false;
      break;
    case Kind::Nudge: std::erase(a.input.held_dpad, std::pair{action.dx, action.dy}); break;
    case Kind::Other: a.pointer.left_held = false; break;
  }
}

}  // namespace controls
