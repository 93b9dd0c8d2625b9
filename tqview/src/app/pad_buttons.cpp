#include "tqview/src/app/pad_buttons.hpp"

#include <algorithm>
#include <optional>

#include "tqview/src/ui/book.hpp"
#include "tqview/src/ui/controls.hpp"
#include "tqview/src/ui/film.hpp"
#include "tqview/src/ui/keys.hpp"
#include "tqview/src/ui/menu.hpp"
#include "tqview/src/ui/modal.hpp"
#include "tqview/src/ui/panel.hpp"
#include "tqview/src/ui/slider.hpp"

namespace app {

namespace {

using shell::event::MouseButton;

constexpr std::uint8_t kA = 0, kB = 1, kRt = 7, kStart = 8, kBack = 9;
constexpr std::uint8_t kDpadUp = 12, kDpadDown = 13, kDpadLeft = 14, kDpadRight = 15;

bool is_back(std::uint8_t b) { return b == kB || b == kStart || b == kBack; }
bool is_dpad(std::uint8_t b) { return b >= kDpadUp && b <= kDpadRight; }

std::pair<std::int8_t, std::int8_t> dpad_direction(std::uint8_t b) {
  switch (b) {
    case kDpadUp: return {0, -1};
    case kDpadDown: return {0, 1};
    case kDpadLeft: return {-1, 0};
    default: return {1, 0};
  }
}

// The buttons that give a command in the game.
std::optional<KeyCommand> command_of(std::uint8_t b) {
  switch (b) {
    case 1: return KeyCommand::PutAway;
    case 3: return KeyCommand::Backpack;
    case 4: return KeyCommand::Paperdoll;
    case 5: return KeyCommand::Weapon;
    case 8: return KeyCommand::Esc;
    case 9: return KeyCommand::Diary;
    case 10: return KeyCommand::BackToAvatar;
    default: return std::nullopt;
  }
}

std::optional<KeyCode> panel_key(std::uint8_t b) {
  switch (b) {
    case kA: return KeyCode::Enter;
    case kB:
    case kStart:
    case kBack: return KeyCode::Escape;
    case 4: return KeyCode::PageUp;
    case 5: return KeyCode::PageDown;
    case kDpadUp: return KeyCode::ArrowUp;
    case kDpadDown: return KeyCode::ArrowDown;
    case kDpadLeft: return KeyCode::ArrowLeft;
    case kDpadRight: return KeyCode::ArrowRight;
    default: return std::nullopt;
  }
}

void to_slider(App& a, std::uint8_t b) {
  std::optional<KeyCode> key;
  if (b == kA)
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

// The menus' highlight and choice come with their pages; back is their
// Escape key.
void to_menu(App& a, shell::EventLoop& loop, std::uint8_t b) {
  if (!is_back(b)) return;
  if (const auto action = menu::key(*a.screens.menu, KeyCode::Escape, {})) {
    menu::perform(a, *action, loop);
  }
}

// The physical button that acts as the world's left or right button.
MouseButton world_button(const App& a, bool left) {
  return left != a.options.left_handed ? MouseButton::Left : MouseButton::Right;
}

void to_game(App& a, std::uint8_t b) {
  a.input.held_buttons.push_back(b);
  if (const auto command = command_of(b)) {
    keys::command(a, KeyAction{*command, 0});
    book::save_if_changed(a);
  } else if (b == kA || b == kRt) {
    const bool walking = a.services.pads && a.services.pads->walking;
    a.pointer.aim_source = walking ? 0 : (a.pointer.stick_placed ? 1 : 2);
    controls::mouse_button(a, world_button(a, b == kA), true);
  } else if (is_dpad(b)) {
    a.input.held_dpad.push_back(dpad_direction(b));
  }
}

void pressed(App& a, shell::EventLoop& loop, std::uint8_t b) {
  a.frame.dirty = true;
  a.touch.touch_active = false;
  auto& s = a.screens;
  if (s.film) return view::end_film(a);
  if (s.credits) {
    if (is_back(b)) menu::end_credits(a);
    return;
  }
  if (s.slider) return to_slider(a, b);
  if (s.panel) {
    if (const auto key = panel_key(b)) book::change(a, panel::key(*s.panel, *key, false));
    return;
  }
  if (screens::menu_open(s)) return to_menu(a, loop, b);
  to_game(a, b);
}

void released(App& a, std::uint8_t b) {
  auto& held = a.input.held_buttons;
  const auto at = std::find(held.begin(), held.end(), b);
  if (at == held.end()) return;
  held.erase(at);
  if (is_dpad(b)) {
    auto& dpad = a.input.held_dpad;
    const auto d = std::find(dpad.begin(), dpad.end(), dpad_direction(b));
    if (d != dpad.end()) dpad.erase(d);
  } else if (b == kA || b == kRt) {
    controls::mouse_button(a, world_button(a, b == kA), false);
  }
}

void release_all(App& a) {
  const bool modal = screens::modal_up(a.screens);
  for (const std::uint8_t b : a.input.held_buttons) {
    if (b != kA && b != kRt) continue;
    if (modal) {
      a.pointer.left_held = false;
      a.pointer.right_held = false;
    } else {
      controls::mouse_button(a, world_button(a, b == kA), false);
    }
  }
  a.input.held_buttons.clear();
  a.input.held_dpad.clear();
  if (a.pointer.pointer_mode == kPointerController) a.pointer.pointer_mode = kPointerMouse;
}

}  // namespace

void pad_buttons(App& a, shell::EventLoop& loop) {
  if (!a.services.pads) return;
  auto& events = a.services.pads->events;
  while (!events.empty()) {
    const PadEvent e = events.front();
    events.pop_front();
    if (e.button > kDpadRight && e.kind != PadEventKind::ReleaseAll) continue;
    switch (e.kind) {
      case PadEventKind::Pressed: pressed(a, loop, e.button); break;
      case PadEventKind::Released: released(a, e.button); break;
      case PadEventKind::ReleaseAll: release_all(a); break;
    }
  }
}

}  // namespace app
