#pragma once
// The quantity slider's input rules.

#include <optional>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/records/slider.hpp"

namespace slider {

// A key press while the slider is open, by the key's place on the keyboard:
// the value moves, or the slider answers (Enter accepts, Escape cancels).
std::optional<SliderAnswer> key(SliderState& s, app::KeyCode key);

}  // namespace slider
