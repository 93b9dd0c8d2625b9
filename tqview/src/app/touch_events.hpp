#pragma once
// Touches: the four touch buttons down the right edge, and every other
// touch to the touch controls.

#include <optional>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/platform/window_events.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

// The touch button (0 Menu, 1 Backpack, 2 Paperdoll, 3 Combat) under a
// point in window pixels of a window of `size`, whether or not they show.
std::optional<int> touch_button(double x, double y, shell::PixelSize size, std::uint32_t scale);

// The command of each touch button.
KeyAction touch_button_command(int button);

void touch_event(App& a, const shell::event::Touch& t);

}  // namespace app
