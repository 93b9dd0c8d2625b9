#pragma once
// The text layer on the overlay: barks at their places, questions with their
// replies in the numbered or classic style, toasts at the top. Readables are
// drawn by their own module. Positions are interface pixels; the pictures
// are enlarged by the interface scale.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/text_layer.hpp"
#include "tqview/src/ui/text/text_place.hpp"

namespace ui {

// Places new barks, then draws the barks, questions and toasts in list
// order; each question's reply rectangles are those of this draw.
void draw(UiLayer& layer, Canvas& canvas, std::int32_t scale, const TextView& view);
// The toasts again, over a menu or the options panel.
void draw_messages(const UiLayer& layer, Canvas& canvas, std::int32_t scale, std::int32_t width);

}  // namespace ui
