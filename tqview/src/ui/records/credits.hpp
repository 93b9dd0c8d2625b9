#pragma once
// A credits or quotes roll on screen: the lines laid out once as placed
// pictures (ui/menus/credits), then scrolled and drawn each frame.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/image.hpp"

// A line's picture, or a one-pixel rule of a width when there is none.
struct CreditsItem {
  std::int32_t y = 0;  // pixels from the top of the roll
  std::int32_t x = 0;  // pixels from the left of the 256-pixel column
  std::optional<RgbaImage> image;
  std::int32_t width = 0;  // a rule's
};

// A heading shown above the rule while the roll passes its part.
// A heading is drawn centred in a band this many pixels wide.
constexpr std::int32_t kCreditsHeadingWidth = 192;

struct CreditsHeading {
  std::int32_t y = 0;
  RgbaImage image;
};

struct CreditsRoll {
  std::vector<CreditsItem> items;
  std::vector<CreditsHeading> headings;
  std::int32_t total_height = 0;     // the layout's final cursor
  float scroll = 0;                  // pixels scrolled
  float hold = 0;                    // seconds shown after the scroll ran out
  std::optional<std::uint8_t> song;  // played again when the roll ends
};
