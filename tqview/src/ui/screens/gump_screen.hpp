#pragma once
// The item windows as the player holds them: opened and closed by the
// game's events, hit by the pointer, drawn into the overlay. Each step here
// reads the App's game, menu art and text layer and leaves the list's rules
// to the modules beside it.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/records/gumps.hpp"

namespace gumps {

// The window's size in interface pixels, rounded up, each side at least 1.
GumpPoint screen_size(const App& a);
// Opens the item's window (or raises it) when the menu art is loaded; past
// gumps::kMaxWindows the item's window-open flag is cleared instead.
void open_window(App& a, ItemNumber item, std::int32_t shape);
// What lies under the interface point; nothing without menu art or game.
GumpHit hit_at(const App& a, std::int32_t x, std::int32_t y);
// A left press at the interface point: on a paperdoll's button it shows
// the bars window; on a window it raises it, on the bars window it holds
// them, and a second press within the double-click time uses the window's
// item (the bars: hides them and opens the Avatar's paperdoll), else the
// press moves the window. Whether a window or the bars took the press.
bool press(App& a, std::int32_t x, std::int32_t y, shell::Instant now);
// The item windows and, while the game has the Avatar's statistics, the
// bars window, at the overlay's scale.
void draw_windows(App& a, Canvas& canvas, std::int32_t scale);

}  // namespace gumps
