#pragma once
// The quantity slider's record; its rules are the slider's module
// (ui/screens/slider.hpp). A closed slider is no record at all.

#include <cstdint>

// Where part of a split stack goes: the target item and a position (inside
// the container, or the world point of a surface).
struct SliderTarget {
  std::uint16_t item = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;

  bool operator==(const SliderTarget&) const = default;
};

namespace slider_purpose {
// A script waits for the number. Every other purpose is the kind of drop
// a split stack's part makes: 0 into a container, 1 onto a surface, 2 onto
// an item, 4 into the backpack.
inline constexpr std::uint16_t kScript = 5;
}  // namespace slider_purpose

struct SliderState {
  std::int32_t state = 0;        // 0 no button held, 1 a button held
  std::int32_t held_button = 0;  // gump shape 42, 43 or 44 while state is 1
  std::uint16_t purpose = 0;
  std::uint16_t process = 0;  // the script's process, for kScript
  SliderTarget target;        // the drop, for every other purpose
  std::uint16_t moved_item = 0;
  // Written by each draw, read by the mouse rules (interface pixels).
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t knob_width = 0;
  // Opened with minimum <= maximum and step >= 1.
  std::int16_t minimum = 0;
  std::int16_t maximum = 0;
  std::int16_t step = 1;
  std::int16_t value = 0;
  bool dragging = false;
};

// What the slider answers: accepted with its value, or cancelled.
struct SliderAnswer {
  bool accepted = false;
  std::int32_t value = 0;
  bool operator==(const SliderAnswer&) const = default;
};
