#pragma once
// A credits or quotes roll on screen.

#include <cstdint>
#include <optional>

struct Credits {
  float scroll = 0;  // pixels scrolled
  float hold = 0;    // seconds shown after the scroll ran out
  float total_height = 0;
  std::optional<std::uint8_t> song;  // played again when the roll ends
};
