#pragma once
// The App's touch state: the last touch (for the platform's mouse echo of
// it), whether touch input is current, and the fingers the gesture rules
// follow.

#include <cstdint>
#include <optional>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/records/pointer.hpp"

struct TouchStart {
  shell::Instant at;
  PointerPoint point;
};

// A finger that is down, as the gesture rules remember it.
struct Finger {
  std::uint64_t id = 0;
  shell::Instant since;
  PointerPoint start;
  PointerPoint point;
  bool moved = false;  // it went further than the slop from its start; stays set
};

// Two fingers' zoom: distances between them, in window pixels.
struct Pinch {
  bool active = false;
  double reference = 0;
  double last = 0;      // -infinity once a zoom happened: every motion zooms on
  bool zoomed = false;  // a zoom happened since the second finger came
};

struct TouchState {
  std::optional<TouchStart> touch_start;       // the latest touch event
  bool touch_active = false;                   // the last input was a touch: the touch buttons show
  bool touch_walk = false;                     // a long press of the first finger may start walking
  std::optional<std::uint64_t> button_finger;  // the finger that pressed a touch button
  std::optional<Finger> first;
  std::optional<Finger> second;
  Pinch pinch;
  double slop = 12;      // how far a finger moves before it counts as moved
  bool walking = false;  // a long press walks the Avatar
  bool two_finger = false;
};
