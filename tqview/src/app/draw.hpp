#pragma once
// One frame of the player: the frame interval, the zoom's easing, a film
// and a credits roll advanced, the game's frame when nothing modal is up,
// the world and overlay layers painted in software when something changed,
// and the presenter's draw of the layers on every frame.

#include <array>
#include <cstdint>

#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/platform/gpu_frame.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// The world layer's look for an upscaler index.
std::uint8_t world_look(std::uint8_t upscaler);

// Whether a menu, the options panel, credits, a film or the slider is up:
// the game then stands still.
bool modal(const App& a);

// One frame. Without a window or presenter, or with a window of no size,
// nothing happens.
void redraw(App& a);

}  // namespace draw
