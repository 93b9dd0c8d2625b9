#pragma once
// What of the item windows lies under a point, and where an item dragged
// there would land.

#include <cstdint>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/records/gumps.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace gumps {

// The bars window first, then the windows from the top down, each with its
// items before itself.
GumpHit hit_test(const GumpList& list, const WorldData& data, const MenuArt& art, const World& w,
                 std::int32_t x, std::int32_t y);
// What is hit at the test point decides; the drop point gives the place
// inside a container's window.
ui::DropTarget drop_target(const GumpList& list, const WorldData& data, const MenuArt& art,
                           const World& w, std::int32_t test_x, std::int32_t test_y,
                           std::int32_t drop_x, std::int32_t drop_y, ItemNumber dragged);

}  // namespace gumps
