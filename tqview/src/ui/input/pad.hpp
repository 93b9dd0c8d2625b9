#pragma once
// The App's controller layer: opened once at start-up, and polled once an
// idle pass for the button events and the sticks.

#include <iosfwd>

#include "tqview/src/platform/pad_layer.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace pad {

using Opener = ErrorResult<std::unique_ptr<pads::Layer>> (*)();

// Opens the controller layer into the App; when it cannot be opened, one
// line on `errors` and the player goes on without controllers.
void open(App& a, std::ostream& errors, Opener opener = pads::open_sdl);

// Takes the layer's new events and sticks into the App and times the pass
// (the seconds since the previous one, at most 0.1; 0 at the first).
void poll(App& a, shell::Instant now);

}  // namespace pad
