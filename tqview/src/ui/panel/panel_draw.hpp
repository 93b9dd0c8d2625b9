#pragma once
// The options panel drawn into the overlay over a dimmed world: frame,
// title, tabs, the rows or the key list, scroll marks and help line, with
// the regions that the clicks are tested against.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/panel.hpp"

namespace panel {

// The panel's full size in interface pixels, and the least room left
// around it; an overlay too small for both squeezes it.
inline constexpr std::int32_t kWidth = 330;
inline constexpr std::int32_t kHeight = 236;
inline constexpr std::int32_t kMargin = 8;

// `width` × `height` is the overlay in interface pixels, `scale` the
// overlay's texels per interface pixel.
void draw(PanelState& p, Canvas& overlay, std::int32_t scale, std::int32_t width,
          std::int32_t height);

// The colour's alpha blends it over every pixel of the scaled rectangle;
// the pixels' alpha becomes A + old × (255 − A) / 255.
void shade_rect(Canvas& overlay, std::int32_t scale, std::int32_t x, std::int32_t y, std::int32_t w,
                std::int32_t h, std::array<std::uint8_t, 4> colour);

}  // namespace panel
