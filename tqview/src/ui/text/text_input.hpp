#pragma once
// The text layer's answers as the window's handlers give them: left clicks
// and pointer motion, in interface pixels. Nothing is taken without a text
// layer or a script machine to answer.

#include <cstdint>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace ui {

// A left click on a reply or the open readable; false when it goes on to
// the world.
bool click_text(App& a, std::int32_t x, std::int32_t y, shell::Instant now);
void hover_text(App& a, std::int32_t x, std::int32_t y);

}  // namespace ui
