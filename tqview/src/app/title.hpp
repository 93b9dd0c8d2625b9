#pragma once
// The window's title after a paint, with the frame-time readout when the
// option asks for it.

#include <string>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// "Veltmoorgate", followed with the readout by the smoothed paint time and,
// with samples, the shortest and longest frame intervals of the last second
// and how many of them were slow.
std::string title_text(bool readout, float paint_ms, const FrameTimes& times);

// Rebuilds the title at most twice a second while the readout shows, and
// sets it on the window only when it changed.
void refresh_title(App& a, shell::Instant now);

}  // namespace draw
