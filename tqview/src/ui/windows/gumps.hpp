#pragma once
// The list of open item windows: opening a window at a place beside its
// parent's or cascaded over the screen, raising and closing windows, and the
// bars window's place. Interface pixels throughout.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace gumps {

// Gump shapes with a role of their own.
inline constexpr std::int32_t kPaperdoll = 1;
inline constexpr std::int32_t kContainer = 12;
inline constexpr std::int32_t kBars = 33;
inline constexpr std::uint32_t kPaperdollButton = 38;

// Frame 0's width and height of the gump shape, 0 x 0 when it is missing.
GumpPoint gump_size(const MenuArt& art, std::int32_t shape);
// The item area of the gump shape, (8, 8, 80, 60) when the page table has
// none for it.
GumpArea item_area(const MenuArt& art, std::int32_t shape);

// The windows open at once: a screen holds a few dozen, a real game opens
// fewer, while a script could ask for thousands a frame, and each new one
// is placed against all those open.
inline constexpr std::size_t kMaxWindows = 64;

// Opens the item's window, or raises it when it is open. holder_kind and
// parent are the item's holder; width and height the screen's size. False,
// and nothing opens, when kMaxWindows other windows are open.
bool open(GumpList& list, const MenuArt& art, ItemNumber item, std::int32_t shape,
          std::uint16_t holder_kind, ItemNumber parent, std::int32_t width, std::int32_t height);
// Moves the record at index to the top; returns its new index (the last).
std::size_t raise(GumpList& list, std::size_t index);
// Removes every window of the item; whether there was one.
bool close(GumpList& list, ItemNumber item);
std::vector<ItemNumber> open_items(const GumpList& list);
// The topmost window of the item, searched from the top.
const GumpRecord* window_of(const GumpList& list, ItemNumber item);

// Shows the bars window, brought back to the lower left corner unless it is
// shown and still within reach on the screen.
void show_bars(GumpList& list, const MenuArt& art, std::int32_t width, std::int32_t height);

}  // namespace gumps
