/*
 * Maps a key to a clamped change of the slider's value or to an answer, touching nothing but the
 * given state.
 */
#include "tqview/src/ui/slider.hpp"

#include <algorithm>

namespace slider {

namespace {

using K = app::KeyCode;

// The sum arrives in 64 bits and is clamped before the cast, so a step past either end stops
// there: at 98 of 100, a step of 5 gives 100.
std::int32_t clamped(const SliderState& s, std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, s.minimum, s.maximum));
}

}  // namespace

std::optional<SliderAnswer> key(SliderState& s, app::KeyCode key) {
  switch (key) {
    case K::KeyA:
    case K::ArrowLeft: s.value = clamped(s, std::int64_t{s.value} - s.step); return std::nullopt;
    case K::KeyD:
    case K::ArrowRight: s.value = clamped(s, std::int64_t{s.value} + s.step); return std::nullopt;
    case K::End:
    case K::PageUp: s.value = s.maximum; return std::nullopt;
    case K::Home:
    case K::PageDown: s.value = s.minimum; return std::nullopt;
    case K::Enter:
    case K::NumpadEnter: return SliderAnswer{true, s.value};
    case K::Escape: return SliderAnswer{false, s.value};
    default: return std::nullopt;
  }
}

}  // namespace slider
