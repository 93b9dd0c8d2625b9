#pragma once
// One frame of the player: the frame interval, the game's update when
// nothing modal is up, the world layer painted in software when something
// changed, and the presenter's draw of the layers on every frame.
//
// So far the frame paints the world layer only; the overlay, the input
// turned into the Avatar's walking, the camera's follow and the game's
// events for the interface come with the rest of the frame loop.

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
