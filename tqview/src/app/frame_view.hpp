#pragma once
// What one frame works with: the window's size in pixels and the zoom it
// is drawn at, and the world view that follows from them.

#include <array>
#include <cstdint>

#include "tqrender/src/paint.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

struct FrameView {
  double w = 0;
  double h = 0;
  double zoom = 1;
};

// Saturating, and 0 for what is no number.
std::int32_t to_i32(double v);

// The view rectangle's sides: rounded up to a multiple of 32.
std::int32_t round32(double side);

// The view's top-left in unscaled screen pixels.
std::array<double, 2> view_origin(const App& a, const FrameView& f);

// The world view in game pixels: its origin floored, its sides the window
// over the zoom, two pixels more, rounded up to a multiple of 32.
ScreenRect view_rect(const App& a, const FrameView& f);

}  // namespace draw
