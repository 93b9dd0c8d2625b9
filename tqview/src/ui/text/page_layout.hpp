#pragma once
// Long texts broken into lines and pages for a page font, with the game's
// text markup: "\n", "*" and "~" end a line ("*" also ends the page in book
// mode); tab and "%" are four spaces, also at a line's start; "\r", " " and
// "^" are one space, dropped at a line's start.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tqview/src/ui/text/page_font.hpp"

// One page: its lines and the bytes [begin, end) of the text it took.
struct TextPage {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  std::size_t end = 0;

  bool operator==(const TextPage&) const = default;
};

namespace pagefont {

// Lines no wider than `width` pixels (0: no limit) at the font's size, and
// pages of as many lines as `page_height` (in 1/64 pixel) holds, at least
// one. An empty text gives no pages.
std::vector<TextPage> layout_pages(const PageFont& font, std::string_view text, std::uint32_t width,
                                   std::uint64_t page_height, bool book);

// The speech pages' width for the sans face at a size: floor(size × 194 /
// 11) pixels.
std::uint32_t speech_width(float size);
// Five lines of the font: (height + 4 line advances) × 64.
std::uint64_t speech_page_height(const PageFont& font);

}  // namespace pagefont
