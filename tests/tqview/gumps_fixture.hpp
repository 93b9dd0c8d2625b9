/*
 * Supplies the palette, window art and page table that the item window tests measure against,
 * parsed from the support fixtures, and reads a window list back as item numbers. The two shape
 * constants are signed copies of the fixture's numbers, to suit GumpRecord.
 */
#pragma once
// The item windows' tests: the fixture game's window art with its page
// table, and list helpers.

#include <vector>

#include "tests/support/fixture_gumps_windows.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/palette_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace gumps_test {

namespace fw = support::fixture_window;

constexpr std::int32_t kContainer = static_cast<std::int32_t>(fw::kContainer);  // 120 x 90
constexpr std::int32_t kPaperdoll = static_cast<std::int32_t>(fw::kPaperdoll);  // 160 x 110

// A palette that fails to parse gives a default one, without an error.
inline Palette fixture_palette() {
  auto p = palette::parse(support::fixture_palette_file());
  return p ? *p : Palette{};
}

// The gump archive is dereferenced unchecked, so the fixture must parse.
inline MenuArt window_art() {
  MenuArt art;
  art.gumps = shape::new_archive(*flex::parse(support::fixture_gump_archive()));
  art.page_table = ::art::read_page_table(support::fixture_gump_pages());
  art.colours = fixture_palette();
  return art;
}

// The order is bottom to top, as the last record is the topmost window.
inline std::vector<ItemNumber> items_of(const GumpList& list) {
  std::vector<ItemNumber> out;
  for (const GumpRecord& r : list.windows) out.push_back(r.item);
  return out;
}

}  // namespace gumps_test
