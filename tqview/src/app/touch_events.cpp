#include "tqview/src/app/touch_events.hpp"

#include <algorithm>
#include <variant>

#include "tqview/src/ui/input/touch.hpp"
#include "tqview/src/ui/input/touch_buttons.hpp"
#include "tqview/src/ui/pointer/item_moves.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace app {

namespace {

using shell::event::Touch;
using shell::event::TouchPhase;

// The slop is a fortieth of the window's height, at least 12 pixels.
constexpr double kSlopParts = 40.0;
constexpr double kLeastSlop = 12.0;

double slop(const App& a) {
  const std::uint32_t h = a.services.window ? a.services.window->inner_size().height : 1;
  return std::max(std::max<std::uint32_t>(h, 1) / kSlopParts, kLeastSlop);
}

// Whether the press would pick an item up to drag it: it made a drag
// candidate whose item the game lets be taken.
bool press_picks_up_item(const App& a) {
  const auto& candidate = a.screens.drag_candidate;
  return candidate && a.services.game && !item_moves::may_take(*a.services.game, candidate->item);
}

bool toast_shown(const App& a) {
  const auto& text = a.services.text;
  return text && std::any_of(text->elements.begin(), text->elements.end(), [](const UiElement& e) {
           return std::holds_alternative<UiToast>(e.body);
         });
}

// Walking by a long press needs the first finger's press recorded in the
// world, not on an item to pick up, a camera on the Avatar the player
// steers, and nothing over it: no screen, question, readable or toast.
bool may_walk(const App& a) {
  return a.touch.first && !a.touch.two_finger && a.pointer.left_press && !press_picks_up_item(a) &&
         a.view.camera_follows && screens::avatar_controlled(a) && !screens::text_holds_avatar(a) &&
         !toast_shown(a) && !screens::modal_up(a.screens);
}

void started(App& a, const Touch& t, shell::Instant now) {
  // The buttons take a finger only when they already showed before it.
  const bool on_button = touch_buttons::press(a, t.finger, t.x, t.y);
  a.touch.touch_active = true;
  if (on_button) return;
  const bool first = !a.touch.first;
  controls::touch_actions(a, controls::touch_start(a.touch, t.finger, {t.x, t.y}, now, slop(a)));
  if (first) a.touch.touch_walk = may_walk(a);
}

}  // namespace

void touch_event(App& a, const Touch& t) {
  a.pointer.aim_source = kAimMouse;
  const shell::Instant now = a.services.clock->now();
  // The platform's mouse echo of a touch follows its latest point.
  a.touch.touch_start = TouchStart{now, {t.x, t.y}};
  if (t.phase == TouchPhase::Started) return started(a, t, now);
  a.touch.touch_active = true;
  switch (t.phase) {
    case TouchPhase::Moved:
      if (a.touch.button_finger == t.finger) return;
      return controls::touch_actions(a, controls::touch_move(a.touch, t.finger, {t.x, t.y}));
    case TouchPhase::Ended:
      return controls::touch_actions(a, controls::touch_end(a.touch, t.finger, now));
    case TouchPhase::Cancelled:
      return controls::touch_actions(a, controls::touch_cancel(a.touch, t.finger));
    case TouchPhase::Started: break;
  }
}

}  // namespace app
