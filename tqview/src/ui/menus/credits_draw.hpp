#pragma once
// A credits or quotes roll on the overlay: black, the scrolling text shown
// in a band of a 320 × 200 screen centred on it, the heading of the part
// passing above a red rule.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/credits.hpp"

namespace credits {

// The screen the roll is shown on, in interface pixels.
inline constexpr std::int32_t kScreenWidth = 320;
inline constexpr std::int32_t kScreenHeight = 200;

// The overlay is width × height interface pixels at `scale` canvas pixels
// each.
void draw(const CreditsRoll& roll, Canvas& overlay, std::int32_t scale, std::int32_t width,
          std::int32_t height);

}  // namespace credits
