#pragma once
// The quantity slider's record; its rules are the slider's module
// (ui/slider.hpp).

#include <cstdint>
#include <optional>

struct SliderState {
  std::uint8_t purpose = 0;  // 5: a script waits for the number
  std::uint32_t target = 0;  // the waiting process or the item moved
  std::int32_t x = 0;        // interface pixels
  std::int32_t y = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 1;
  std::int32_t value = 0;
  std::int8_t held_button = 0;  // -1 closed, 0 none
  bool dragging = false;
};

// What the slider answers: accepted with its value, or cancelled.
struct SliderAnswer {
  bool accepted = false;
  std::int32_t value = 0;
  bool operator==(const SliderAnswer&) const = default;
};
