#pragma once
// A small pixel face for the fixture game's fonts: printable ASCII and the
// accented small letters of the game's character set (é is 0x82) drawn five
// columns wide and seven rows high, with two more rows for the letters
// that reach below the line. The demo's screenshot checks read text back by
// these same glyphs (tqfixture glyphs prints them as the fonts hold them).

#include <string>
#include <string_view>
#include <utility>

namespace support::pixel_face {

constexpr unsigned kColumns = 5;
constexpr unsigned kRows = 7;   // from the top of a capital to the line
constexpr unsigned kBelow = 2;  // rows of g, j, p, q and y under the line

// The glyph of a character as rows of kColumns, top first, '#' for ink:
// kRows rows, or kRows + kBelow for the letters with descenders; empty for
// the space and for codes without a glyph.
std::string_view glyph(char c);

// The codes above 126 that have a glyph, in increasing order.
std::string accented_codes();

// The columns of a glyph's rows that hold ink: first and past-the-last.
std::pair<unsigned, unsigned> inked_columns(std::string_view rows);

}  // namespace support::pixel_face
