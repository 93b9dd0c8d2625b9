/*
 * Polls the controllers and works through their queued events in order. A press is offered to the
 * film, credits, slider, panel and menu before the game, and the screens are looked up anew for
 * each press, so one that closes a menu lets the next reach what lies beneath. Only presses that
 * reach the game enter `held_buttons`, and releases are matched against that list.
 */
#include "tqview/src/app/pad_buttons.hpp"

#include <algorithm>
#include <optional>

#include "tqview/src/app/pad_game.hpp"
#include "tqview/src/ui/input/button_release.hpp"
#include "tqview/src/ui/input/clicks.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/input/menu_perform.hpp"
#include "tqview/src/ui/input/pad.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/menus/menu_keys.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/screens/slider.hpp"

namespace app {

namespace {

// A game day is 24 game hours of 27,000 ticks.

bool is_back(std::uint8_t b) { return b == kPadB || b == kPadStart || b == kPadBack; }

// The panel is driven through its keyboard handling, so each button stands in for a key. Buttons
// without one give nothing, and the press is dropped.
std::optional<KeyCode> panel_key(std::uint8_t b) {
  switch (b) {
    case kPadA: return KeyCode::Enter;
    case kPadB:
    case kPadStart:
    case kPadBack: return KeyCode::Escape;
    case 4: return KeyCode::PageUp;
    case 5: return KeyCode::PageDown;
    case kDpadUp: return KeyCode::ArrowUp;
    case kDpadDown: return KeyCode::ArrowDown;
    case kDpadLeft: return KeyCode::ArrowLeft;
    case kDpadRight: return KeyCode::ArrowRight;
    default: return std::nullopt;
  }
}

// The slider has one axis, so up counts as left and down as right. The last `is_dpad` test is
// reached only by down and right.
void to_slider(App& a, std::uint8_t b) {
  std::optional<KeyCode> key;
  if (b == kPadA)
    key = KeyCode::Enter;
  else if (is_back(b))
    key = KeyCode::Escape;
  else if (b == kDpadUp || b == kDpadLeft)
    key = KeyCode::ArrowLeft;
  else if (is_dpad(b))
    key = KeyCode::ArrowRight;
  if (!key) return;
  if (const auto answer = slider::key(*a.screens.slider, *key))
    controls::answer_request(a, *answer);
}

// Up and down walk the highlight, A accepts, back is the menus' Escape key.
void to_menu(App& a, shell::EventLoop& loop, std::uint8_t b) {
  if (b == kDpadUp || b == kDpadDown) {
    return menu::step_highlight(*a.screens.menu, b == kDpadUp ? -1 : 1);
  }
  if (b == kPadA) return menu::accept(a, loop);
  if (!is_back(b)) return;
  if (const auto action = menu::key(*a.screens.menu, KeyCode::Escape, {})) {
    menu::perform(a, *action, loop);
  }
}

void pressed(App& a, shell::EventLoop& loop, std::uint8_t b) {
  a.frame.dirty = true;
  // A controller press ends touch mode, which also takes the touch buttons off the overlay.
  a.touch.touch_active = false;
  auto& s = a.screens;
  if (s.film) return view::end_film(a);
  if (s.credits) {
    if (is_back(b)) menu::end_credits(a);
    return;
  }
  if (s.slider) return to_slider(a, b);
  // The panel keeps the press even when the button has no key, so it never falls through to a menu
  // or the game behind it.
  if (s.panel) {
    if (const auto key = panel_key(b)) book::change(a, panel::key(*s.panel, *key, false));
    return;
  }
  if (screens::menu_open(s)) return to_menu(a, loop, b);
  press_in_game(a, b);
}

// A button missing from the list was pressed under a screen or already let go by `release_all`, so
// its release must do nothing.
void released(App& a, std::uint8_t b) {
  auto& held = a.input.held_buttons;
  const auto at = std::find(held.begin(), held.end(), b);
  if (at == held.end()) return;
  held.erase(at);
  controls::release_action(a, held_action(b));
}

// Under a screen the world's buttons are only let go; in the world the
// left one releases as a click would.
void release_all(App& a) {
  // Read once for the whole pass, so all held buttons are let go by the same rule even if
  // releasing one opens or closes a screen.
  const bool modal = screens::modal_up(a.screens);
  for (const std::uint8_t b : a.input.held_buttons) {
    // Only these two buttons hold a pointer button down. The D-pad's directions go when
    // `held_dpad` is cleared below.
    if (b != kPadA && b != kPadRt) continue;
    if (modal) {
      a.pointer.left_held = false;
      a.pointer.right_held = false;
    } else if (b == kPadA) {
      controls::left_button(a, false);
    } else {
      a.pointer.right_held = false;
    }
  }
  a.input.held_buttons.clear();
  a.input.held_dpad.clear();
  if (a.pointer.pointer_mode == kPointerController) a.pointer.pointer_mode = kPointerMouse;
}

}  // namespace

void pad_buttons(App& a, shell::EventLoop& loop) {
  if (!a.services.pads) return;
  // Polling comes before the option is checked, so with the controllers off their events are still
  // taken and dropped, and none wait to act when they are turned on again.
  pad::poll(a, a.services.clock->now());
  auto& events = a.services.pads->events;
  if (!a.options.pad) {
    events.clear();
    if (!a.input.held_buttons.empty()) release_all(a);
    return;
  }
  while (!events.empty()) {
    // The event is copied and taken off the queue before it is handled, so the handlers see only
    // what is still to come.
    const PadEvent e = events.front();
    events.pop_front();
    // A button number out of range is skipped. ReleaseAll passes whatever its number, since that
    // number is not used.
    if (e.button >= pads::kButtonCount && e.kind != PadEventKind::ReleaseAll) continue;
    switch (e.kind) {
      case PadEventKind::Pressed: pressed(a, loop, e.button); break;
      case PadEventKind::Released: released(a, e.button); break;
      case PadEventKind::ReleaseAll: release_all(a); break;
    }
  }
}

}  // namespace app
