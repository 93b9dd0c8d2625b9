#pragma once
// The four touch buttons down the window's right edge: Menu, Backpack,
// Paperdoll and Combat. They show, and take touches, only while touch is
// the current input and no screen is up.

#include <cstdint>
#include <optional>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace touch_buttons {

// Whether the buttons show (and take touches) now.
bool shown(const App& a);

// The button (0 Menu, 1 Backpack, 2 Paperdoll, 3 Combat) under a point in
// window pixels of a window of `size`, whether or not they show.
std::optional<int> hit(double x, double y, shell::PixelSize size, std::uint32_t scale);

// The command of each button.
app::KeyAction command(int button);

// A finger down at (x, y): when it lands on a shown button, the finger is
// the button finger until it lifts and the button's command is carried out.
// Whether a button took it.
bool press(App& a, std::uint64_t finger, double x, double y);

}  // namespace touch_buttons
