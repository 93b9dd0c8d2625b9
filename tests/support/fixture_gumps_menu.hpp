#pragma once
// The menus' gumps of the fixture game: the main menu, the diary's pages and
// slots, the name entry and the quit question, small plain pictures in the
// places the menus draw from.

#include "tests/support/flex_writer.hpp"

namespace support {

namespace fixture_menu {
constexpr std::uint32_t kPaper = 191;     // the book's pages
constexpr std::uint32_t kEntryInk = 72;   // a main-menu entry
constexpr std::uint32_t kEntryLit = 200;  // a highlighted entry
}  // namespace fixture_menu

// Puts gumps 17, 18, 32, 34 to 37, 46, 47 and 50 into the archive.
void add_menu_gumps(FlexWriter& flex);

}  // namespace support
