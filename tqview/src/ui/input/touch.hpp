#pragma once
// The touch gestures: one finger is the primary button at the finger, a
// long press walks toward it, a second finger pinches to zoom, taps for the
// secondary button, or jumps while the Avatar walks. Each rule returns the
// pointer actions it makes; touch_actions carries them out.

#include <chrono>
#include <cstdint>
#include <vector>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace controls {

struct TouchAction {
  enum class Kind : std::uint8_t { Move, Press, Release, Cancel, Jump, Zoom, SecondaryClick };
  Kind kind = Kind::Move;
  PointerPoint point;  // Move
  double steps = 0;    // Zoom: wheel steps
  bool operator==(const TouchAction&) const = default;
};
using TouchActions = std::vector<TouchAction>;

// A finger held still this long walks; a second finger up sooner taps.
inline constexpr auto kLongPress = std::chrono::milliseconds(200);
inline constexpr auto kTap = std::chrono::milliseconds(300);

// A finger went down at `point` (window pixels); `slop` is how far a first
// finger may move before it counts as moved.
TouchActions touch_start(TouchState& t, std::uint64_t finger, PointerPoint point,
                         shell::Instant now, double slop);
TouchActions touch_move(TouchState& t, std::uint64_t finger, PointerPoint point);
TouchActions touch_end(TouchState& t, std::uint64_t finger, shell::Instant now);
TouchActions touch_cancel(TouchState& t, std::uint64_t finger);

// The long press, tested on every idle pass: a first finger down long
// enough, where walking is allowed, starts walking toward it.
TouchActions touch_hold(TouchState& t, shell::Instant now);

// Carries the actions out in order, marking the frame after each.
void touch_actions(App& a, const TouchActions& actions);

}  // namespace controls
