#pragma once
// The quantity slider on the overlay: its gump centred on the screen, the
// buttons pressed or not, the knob at the value and the number.

#include <cstdint>

#include "tqdata/src/font.hpp"
#include "tqdata/src/palette.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/menu.hpp"
#include "tqview/src/ui/records/slider.hpp"

namespace slider {

// Lays the slider out on a screen of width × height interface pixels,
// keeping its place and knob width in the record for the mouse, and draws
// it with the art at `scale`; the number only with the menus' fonts.
void draw(SliderState& s, Canvas& canvas, MenuArt& art, const FontSet* fonts,
          const Palette& colours, std::int32_t scale, std::int32_t width, std::int32_t height);

}  // namespace slider
