#include "tqview/src/app/touch_events.hpp"

#include <algorithm>

#include "tqview/src/ui/book.hpp"
#include "tqview/src/ui/controls.hpp"
#include "tqview/src/ui/keys.hpp"
#include "tqview/src/ui/modal.hpp"

namespace app {

namespace {

using shell::event::Touch;
using shell::event::TouchPhase;

std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return (n + d - 1) / d; }

bool buttons_shown(const App& a) {
  return a.options.touch_buttons && a.touch.touch_active && !screens::modal_up(a.screens);
}

shell::PixelSize window_size(const App& a) {
  return a.services.window ? a.services.window->inner_size() : shell::PixelSize{};
}

// Walking by a long press needs a press in the world that is not an item to
// pick up, a camera on the Avatar the player steers, and nothing over it.
bool may_walk(const App& a) {
  return controls::touch_holds_press(a) && !a.screens.drag && a.view.camera_follows &&
         screens::avatar_controlled(a) && !screens::text_holds_avatar(a) &&
         !screens::modal_up(a.screens);
}

void started(App& a, const Touch& t, shell::Instant now) {
  const shell::PixelSize size = window_size(a);
  a.touch.touch_start = TouchStart{now, {t.x, t.y}};
  if (buttons_shown(a)) {
    if (const auto button = touch_button(t.x, t.y, size, a.view.interface_scale)) {
      a.touch.touch_active = true;
      a.touch.button_finger = t.finger;
      keys::command(a, touch_button_command(*button));
      book::save_if_changed(a);
      return;
    }
  }
  a.touch.touch_active = true;
  const double slop = std::max(size.height / 40.0, 12.0);
  controls::touch(a, t, now, slop);
  a.touch.touch_walk = may_walk(a);
}

}  // namespace

std::optional<int> touch_button(double x, double y, shell::PixelSize size, std::uint32_t scale) {
  const std::int64_t s = std::max<std::uint32_t>(scale, 1);
  const auto tx = static_cast<std::int64_t>(x) / s;
  const auto ty = static_cast<std::int64_t>(y) / s;
  const std::int64_t cw = ceil_div(size.width, s);
  const std::int64_t ch = ceil_div(size.height, s);
  if (tx < cw - 70 || tx >= cw - 6) return std::nullopt;
  const std::int64_t top = (ch - 90) / 2;
  for (int b = 0; b < 4; ++b) {
    const std::int64_t y0 = top + 24 * b;
    if (ty >= y0 && ty < y0 + 18) return b;
  }
  return std::nullopt;
}

KeyAction touch_button_command(int button) {
  static constexpr KeyCommand kCommands[] = {KeyCommand::Esc, KeyCommand::Backpack,
                                             KeyCommand::Paperdoll, KeyCommand::Weapon};
  return KeyAction{kCommands[std::clamp(button, 0, 3)], 0};
}

void touch_event(App& a, const Touch& t) {
  a.pointer.aim_source = kAimMouse;
  const shell::Instant now = a.services.clock->now();
  if (t.phase == TouchPhase::Started) return started(a, t, now);
  if (a.touch.button_finger == t.finger) {
    // A finger that pressed a touch button never reaches the gestures.
    if (t.phase != TouchPhase::Moved) a.touch.button_finger.reset();
    return;
  }
  controls::touch(a, t, now, 0.0);
}

}  // namespace app
