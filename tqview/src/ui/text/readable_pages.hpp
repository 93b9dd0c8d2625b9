#pragma once
// The open readable over the game: its gump from the menu art with its
// pages on it (a book with its cover and page corners), or, without the
// art or the gump, its pages on a darkened rectangle.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/menu.hpp"
#include "tqview/src/ui/records/text_layer.hpp"

namespace ui {

// The room the readable takes, interface pixels across and down: its gump
// with a book's cover, or its pages' backdrop.
UiPoint readable_size(const UiReadable& r, const MenuArt* art);

// Draws the first readable of the layer, centred on an overlay of width ×
// height interface pixels at interface scale s; later readables wait. Book
// and scroll pages are rasterised in the book font when the readable has
// no pictures yet or has them at another scale.
void draw_readables(UiLayer& layer, Canvas& overlay, MenuArt* art, std::int32_t s,
                    std::int32_t width, std::int32_t height);

}  // namespace ui
