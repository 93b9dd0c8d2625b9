#pragma once
// A book's leather cover with its soft drop shadow, and the folded page
// corners that show where a click turns the page. Both are worked out per
// overlay pixel from anti-aliased distances in interface pixels, so they
// stay smooth at any interface scale.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/screen_rects.hpp"

namespace cover {

// How far the leather reaches past the gump on each side and below it (it
// reaches less above); the soft shadow beyond may be cut.
inline constexpr std::int32_t kLeatherSide = 5;
inline constexpr std::int32_t kLeatherFoot = 4;

// The cover and its shadow behind the rectangle (interface pixels) that the
// book's gump will cover, at interface scale s.
void draw_cover(Canvas& overlay, std::int32_t s, const ScreenRect& rect);

// A folded corner at the corner point (x, y): 13 interface pixels above it
// and to its right for a left-hand corner, to its left otherwise.
void shade_corner(Canvas& overlay, std::int32_t s, std::int32_t x, std::int32_t y, bool left);

}  // namespace cover
