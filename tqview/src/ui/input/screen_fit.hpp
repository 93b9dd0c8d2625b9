#pragma once
// The scale each full screen (the menus and the diary, the options panel,
// a readable, the slider and the credits) is drawn and clicked at: the
// chosen interface scale where the screen fits the window, else the largest
// smaller one at which it does. The chosen scale itself is never changed,
// so the screen takes it again once the window grows back.

#include <cstdint>
#include <functional>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/pointer_view.hpp"

namespace fit {

enum class Screen : std::uint8_t { Menu, Panel, Readable, Slider, Credits };

// Whether a screen lies wholly inside width × height interface pixels.
using Fits = std::function<bool(std::int32_t width, std::int32_t height)>;

// The largest scale from `chosen` down to 1 at which the window's pixels
// over the scale (truncated) hold the screen; 1 when none does.
std::uint32_t largest_scale(std::uint32_t chosen, shell::PixelSize window, const Fits& fits);

// A screen's scale and the window in its interface pixels (truncated).
struct ScreenArea {
  std::uint32_t scale = 1;
  std::int32_t width = 1;
  std::int32_t height = 1;
};

// The screen's area in the App's window. A screen that is not up, and any
// screen without a window, takes the chosen scale.
ScreenArea area_of(const App& a, Screen screen);
std::uint32_t scale_of(const App& a, Screen screen);

// Whether a screen that is up is drawn below the chosen scale; the overlay
// then holds the window's own pixels.
bool any_reduced(const App& a);

// A window point in the interface pixels of the scale the screen is drawn
// at, truncated: every pointer test of a screen reads the pointer so, since
// its regions are those of that drawing.
controls::UiPosition position_at(const App& a, Screen screen, PointerPoint p);
// The pointer so.
controls::UiPosition position_on(const App& a, Screen screen);

// A click on the text layer: at the chosen scale while a question waits (it
// takes the click first and is never drawn smaller), else at the readable's.
controls::UiPosition text_click_position(const App& a, PointerPoint p);

}  // namespace fit
