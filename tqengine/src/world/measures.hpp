#pragma once
// The weight and the volume of an item with everything inside it. Quantities
// are unsigned 32-bit with wrapping sums.

#include <cstdint>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace contents {

// The item's own weight and that of its contents (not for shape 79); 0 for an
// absent item.
std::uint32_t weight(const WorldData& data, const World& w, ItemNumber item);
// The larger of the item's own volume and the volume of its contents.
std::uint32_t volume(const WorldData& data, const World& w, ItemNumber item);
// The volume of the item's direct contents, its own left out.
std::uint32_t contents_volume(const WorldData& data, const World& w, ItemNumber item);

}  // namespace contents
