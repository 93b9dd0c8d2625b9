#pragma once
// The menu art: the game's gump shapes (STATIC/TQGUMPS.FLX) with the item
// areas of STATIC/GUMPAGE.DAT, and the one way the interface draws a gump
// frame, cached as a sprite at the interface scale.
//
// STATIC/GUMPAGE.DAT: 8-byte records, record i for gump shape i + 1:
//   0  i16  x0     2  i16  y0     4  i16  x1     6  i16  y1
// the item area being (x0, y0, x1 − x0, y1 − y0); trailing bytes ignored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/palette.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace art {

// The gumps of the data folder, or none when STATIC/TQGUMPS.FLX is missing
// or no Flex archive. A missing or unreadable page table is an empty one.
std::optional<MenuArt> load(const std::filesystem::path& data_folder, const Palette& palette);

std::vector<GumpArea> read_page_table(ByteView bytes);

// The menus' record with their fonts (STATIC/TQFONTS.FLX) and the diary
// frame of the folder's language, the menu closed; none when the file is
// missing or no Flex archive.
std::optional<MenuState> load_fonts(const std::filesystem::path& data_folder,
                                    const Palette& palette);

// Takes the interface scale (at least 1) and the smoothing; a change
// empties the sprite cache so that every frame is made again at the new look.
void set_look(MenuArt& art, std::int32_t scale, bool smooth);

// The frame's size and hotspot; none for a missing or empty frame.
std::optional<FrameSize> frame_size(const MenuArt& art, std::uint32_t shape, std::uint32_t frame);

// Draws the frame with its hotspot at (x, y), in interface pixels, enlarged
// by zoom (0 counts as 1) and the art's scale; clear_border leaves out its
// outermost ring of pixels. Returns the rectangle it covers in interface
// pixels; a missing frame draws nothing and gives (x, y, 0, 0).
ScreenRect draw_shape(MenuArt& art, Canvas& canvas, std::uint32_t shape, std::uint32_t frame,
                      std::int32_t x, std::int32_t y, std::uint32_t zoom, bool clear_border);

}  // namespace art
