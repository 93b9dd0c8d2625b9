#pragma once
// Read-outs for the demo's screenshot and session checks: a font's glyphs as
// the game's font file holds them, and the items of a saved game as the
// engine loads them.
//
//   tqfixture glyphs <folder> <font>   one block a character: "glyph <code>
//                                      <width> <height> <y offset>" (codes
//                                      in the game's 8-bit set), then
//                                      its rows: '#' the font's body ink,
//                                      '+' other ink, '.' none
//   tqfixture saved <folder> <slot>    the saved game loaded: "avatar at x,y,z
//                                      map m", then every item with its
//                                      holders, one a line, sorted

#include <filesystem>
#include <string_view>

namespace support {

int print_glyphs(const std::filesystem::path& folder, std::string_view font);
int print_saved(const std::filesystem::path& folder, std::string_view slot);

}  // namespace support
