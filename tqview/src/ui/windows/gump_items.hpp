#pragma once
// The items of an item window: which are listed and in what order, where
// each sits, and where an item lying in an open window is on the screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace gumps {

// The decoded frame of an item's shape; null when missing or empty.
const Frame* item_frame(const WorldData& data, std::uint32_t shape, std::uint32_t frame);
// The window's items in display order: later ones are drawn above.
std::vector<ItemNumber> items(std::int32_t shape, ItemNumber item, const WorldData& data,
                              const World& w, bool editor);
ItemPlacement item_pos(const GumpRecord& window, const WorldData& data, const MenuArt& art,
                       const StoredItem& stored);
// The item's drawing point in the window of its container, or none.
std::optional<GumpPoint> find_item(const GumpList& list, const WorldData& data, const MenuArt& art,
                                   const World& w, ItemNumber item);
// The rectangle of the item's drawn frame there, or none.
std::optional<ScreenRect> item_screen_pos(const GumpList& list, const WorldData& data,
                                          const MenuArt& art, const World& w, ItemNumber item);

}  // namespace gumps
