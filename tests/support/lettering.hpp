#pragma once
// Words drawn into the fixture's interface art with the pixel face, where
// the game's own art carries words: the quit question and its buttons, the
// main menu's entries, the diary's slot headings. The words are laid out as
// the dark label font lays out a line (each glyph as wide as its ink and one
// column, a space three columns), so that the demo's screen checks can read
// them back with that font's glyphs.

#include <cstdint>
#include <string_view>

#include "tests/support/shape_writer.hpp"

namespace support {

// How many columns `text` takes, its last glyph's spacing column included.
std::uint32_t lettered_width(std::string_view text);

// Draws `text` in `ink` centred in the picture: horizontally by its width,
// vertically by the capitals' seven rows (descenders reach below). Ink that
// falls outside the picture is left out.
void letter_centred(FramePicture& p, std::string_view text, std::uint8_t ink);

}  // namespace support
