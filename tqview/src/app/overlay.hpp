#pragma once
// The overlay layer: the interface drawn over the world in interface
// pixels, at the overlay scale. When nothing is on it, it is a single
// transparent pixel and is not uploaded, and the presenter skips it.

#include <cstdint>

#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// Whether anything of the interface is on screen this frame.
bool overlay_needed(const App& a);

// The overlay's texels per interface pixel: the interface scale where the
// overlay must be sharp (xBRZ sprites, a readable, the options panel, a
// dragged item, the speech font), else 1 and the presenter magnifies it.
std::uint32_t overlay_scale(const App& a);

// The layer's size in interface pixels: the window over the interface
// scale, rounded up.
shell::PixelSize overlay_size(const App& a, const FrameView& f);

// Sizes `overlay_pixels` to the layer (1 × 1 when not needed), clears it to
// transparent (what the last overlay drew; all of it after a resize) and, when needed, draws the
// interface into it in order. Returns the layer's size in texels.
shell::PixelSize paint_overlay(App& a, const FrameView& f, std::uint32_t u, bool needed);

}  // namespace draw
