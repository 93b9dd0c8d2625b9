#pragma once
// The controllers as the shell sees them between idle passes: the button
// events since the last pass and the state of the sticks.

#include <array>
#include <cstdint>
#include <deque>

enum class PadEventKind : std::uint8_t { Pressed, Released, ReleaseAll };

struct PadEvent {
  PadEventKind kind = PadEventKind::Pressed;
  std::uint8_t button = 0;  // 0 to 15
};

struct PadState {
  std::deque<PadEvent> events;  // filled by the controller layer
  std::array<float, 2> left_stick{0, 0};
  std::array<float, 2> right_stick{0, 0};
  bool walking = false;       // the walking stick or D-pad gives a direction
  bool input_active = false;  // a connected controller holds some input
};
