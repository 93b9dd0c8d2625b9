#pragma once
// Moving items between the world, the containers and off the map, creating
// and destroying them. The holder-chain queries come with it.

#include <cstdint>
#include <optional>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/world.hpp"

namespace world {

// The item lies in the world at (x, y, z), out of any container, no longer
// worn. Nothing happens for an absent item.
void place_in_world(World& w, const WorldData& data, ItemNumber item, std::int32_t x,
                    std::int32_t y, std::int32_t z);
// Hides a world item from the map or shows it again; the cell index is not
// touched, searches skip off-map items by their byte.
void set_off_map(World& w, ItemNumber item, bool hide);

// A new item inside a container, under the next free number; none (and
// nothing added) when every number is taken.
std::optional<ItemNumber> create_item(World& w, const WorldData& data, StoredItem s,
                                      ItemNumber container);
// Removes the item; its direct contents go to its own holder at random
// places when it was held, else onto the ground at its position.
void destroy_item(World& w, const WorldData& data, ItemNumber item);

}  // namespace world
