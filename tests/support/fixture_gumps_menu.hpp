#pragma once
// The menus' gumps of the fixture game: the main menu, the diary's pages and
// slots, the name entry and the quit question, small plain pictures in the
// places the menus draw from, with their words where the game's art has
// words (drawn with the pixel face, see lettering.hpp).

#include <string_view>

#include "tests/support/flex_writer.hpp"

namespace support {

namespace fixture_menu {
constexpr std::uint32_t kPaper = 191;     // the book's pages
constexpr std::uint32_t kEntryInk = 188;  // a main-menu entry, pale green
constexpr std::uint32_t kEntryLit = 239;  // a highlighted entry, pale pink
constexpr std::uint8_t kWords = 0;        // the words drawn into the art
constexpr std::string_view kQuitQuestion = "Quit the game?";
// The diary's page corners (gump 34), up at its top left and top right.
constexpr std::uint32_t kCornerW = 12;
constexpr std::uint32_t kCornerH = 6;
}  // namespace fixture_menu

// Puts gumps 17, 18, 32, 34 to 37, 46, 47 and 50 into the archive.
void add_menu_gumps(FlexWriter& flex);

}  // namespace support
