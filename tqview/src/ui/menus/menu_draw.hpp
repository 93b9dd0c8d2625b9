#pragma once
// The menus drawn from the game's gump art over a darkened screen, and the
// buttons of what was drawn, which the pointer and the controller then use.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace menu {

// Draws the open menu on a screen of width × height interface pixels at the
// art's scale and rebuilds the menu's button list.
void draw(MenuState& m, Canvas& canvas, MenuArt& art, std::int32_t width, std::int32_t height);

}  // namespace menu
