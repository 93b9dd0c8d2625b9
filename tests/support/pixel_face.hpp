#pragma once
// A small pixel face for the fixture game's fonts: printable ASCII drawn
// five columns wide and seven rows high, with two more rows for the letters
// that reach below the line. The demo's screenshot checks read text back by
// these same glyphs (tqfixture glyphs prints them as the fonts hold them).

#include <string_view>

namespace support::pixel_face {

constexpr unsigned kColumns = 5;
constexpr unsigned kRows = 7;   // from the top of a capital to the line
constexpr unsigned kBelow = 2;  // rows of g, j, p, q and y under the line

// The glyph of a character as rows of kColumns, top first, '#' for ink:
// kRows rows, or kRows + kBelow for the letters with descenders; empty for
// the space and for codes without a glyph.
std::string_view glyph(char c);

}  // namespace support::pixel_face
