#pragma once
// The menus drawn from the game's gump art over a darkened screen, and the
// buttons of what was drawn, which the pointer and the controller then use.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace menu {

// Draws the open menu on a screen of width × height interface pixels at the
// art's scale and rebuilds the menu's button list.
void draw(MenuState& m, Canvas& canvas, MenuArt& art, std::int32_t width, std::int32_t height);

// What the open menu covers of a screen of width × height interface
// pixels: the book with its text's block, or the quit box; empty when
// closed.
ScreenRect area(const MenuState& m, const MenuArt& art, std::int32_t width, std::int32_t height);

}  // namespace menu
