#include "tqview/src/ui/text/text_input.hpp"

#include <optional>

#include "tqview/src/ui/text/answers.hpp"

namespace ui {

namespace {

UsecodeVm* machine(App& a) {
  auto& g = a.services.game;
  return g && g->scripts ? &g->scripts->machine : nullptr;
}

std::optional<std::size_t> digit_of(app::KeyCode key) {
  using app::KeyCode;
  const auto k = static_cast<int>(key);
  if (key == KeyCode::Digit0 || key == KeyCode::Numpad0) return 9;
  if (k >= static_cast<int>(KeyCode::Digit1) && k <= static_cast<int>(KeyCode::Digit9))
    return static_cast<std::size_t>(k - static_cast<int>(KeyCode::Digit1));
  if (k >= static_cast<int>(KeyCode::Numpad1) && k <= static_cast<int>(KeyCode::Numpad9))
    return static_cast<std::size_t>(k - static_cast<int>(KeyCode::Numpad1));
  return std::nullopt;
}

}  // namespace

bool digit_reply(App& a, app::KeyCode key) {
  const auto n = digit_of(key);
  UsecodeVm* vm = machine(a);
  if (!n || !vm || !a.services.text) return false;
  if (!pick_reply(*a.services.text, *n, *vm)) return false;
  a.frame.dirty = true;
  return true;
}

bool click_text(App& a, std::int32_t x, std::int32_t y, shell::Instant now) {
  UsecodeVm* vm = machine(a);
  if (!vm || !a.services.text) return false;
  if (!click_reply(*a.services.text, x, y, *vm, now)) return false;
  a.frame.dirty = true;
  return true;
}

void hover_text(App& a, std::int32_t x, std::int32_t y) {
  if (a.services.text && hover_replies(*a.services.text, x, y)) a.frame.dirty = true;
}

}  // namespace ui
