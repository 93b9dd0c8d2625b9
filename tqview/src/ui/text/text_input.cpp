/*
 * Passes left clicks and pointer positions to the text layer and marks the frame dirty when it
 * reports an effect; a click also needs the script machine, while hovering needs only the layer.
 */
#include "tqview/src/ui/text/text_input.hpp"

#include <optional>

#include "tqview/src/ui/text/answers.hpp"

namespace ui {

namespace {

UsecodeVm* machine(App& a) {
  auto& g = a.services.game;
  return g && g->scripts ? &g->scripts->machine : nullptr;
}

}  // namespace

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
