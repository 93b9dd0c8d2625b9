#pragma once
// The player's answers to the text layer: a reply chosen by digit, click or
// controller, and the clicks that turn or close the open readable. Only the
// first question and the first readable take answers.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tqengine/src/usecode/vm.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/records/text_layer.hpp"

namespace ui {

// A second click on a readable sooner than this closes it.
inline constexpr auto kDoubleClick = std::chrono::milliseconds(450);

// Reply n (from 0) of the first question; whether it was taken.
bool pick_reply(UiLayer& layer, std::size_t n, UsecodeVm& vm);
// A left click at (x, y), interface pixels; false when it goes to the world.
bool click_reply(UiLayer& layer, std::int32_t x, std::int32_t y, UsecodeVm& vm, shell::Instant now);
// The reply a controller moves to by `step`, hovered now; none without a
// drawn question.
std::optional<UiRect> step_reply(UiLayer& layer, std::int32_t step);
// Hovers the reply under the pointer in every question; whether that changed.
bool hover_replies(UiLayer& layer, std::int32_t x, std::int32_t y);

// Moves the readable by whole spreads; false when it would leave no page,
// the readable then staying where it was.
bool forward(UiReadable& r);
void back(UiReadable& r);
bool is_book_font(const UiReadable& r);

}  // namespace ui
