#pragma once
// The item windows' gumps of the fixture game: a paperdoll, a container
// window, the bars window and the paperdoll's button, plain framed pictures
// of known sizes, and the page table (STATIC/GUMPAGE.DAT) with their item
// areas.

#include "tests/support/flex_writer.hpp"
#include "tqdata/src/bytes.hpp"

namespace support {

namespace fixture_window {
constexpr std::uint32_t kPaperdoll = 1;   // 160 x 110
constexpr std::uint32_t kContainer = 12;  // 120 x 90
constexpr std::uint32_t kBars = 33;       // 22 x 24, drawn twice as large
constexpr std::uint32_t kButton = 38;     // 70 x 15, up and held down
constexpr std::uint8_t kContainerFill = 175;
constexpr std::uint8_t kPaperdollFill = 108;
constexpr std::uint8_t kOutline = 24;
// The container window's item area: (12, 14), 96 x 66.
constexpr std::int32_t kAreaX = 12;
constexpr std::int32_t kAreaY = 14;
constexpr std::int32_t kAreaW = 96;
constexpr std::int32_t kAreaH = 66;
}  // namespace fixture_window

// Puts gumps 1, 12, 33 and 38 into the archive.
void add_window_gumps(FlexWriter& flex);
// STATIC/GUMPAGE.DAT: the item areas of the paperdoll and the container
// window, every other entry empty, up to gump 38.
Bytes fixture_gump_pages();

}  // namespace support
