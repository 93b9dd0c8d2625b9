#pragma once
// Holder chains, and moving items between the world, the containers and off
// the map. Every chain walk stops at the first number that is not found, at
// the first item whose holder kind does not continue it, or after 64 steps,
// whichever comes first; its answer is the last number reached.

#include <cstdint>
#include <optional>

#include "tqengine/src/world/world.hpp"

namespace world {

constexpr int kMaxChainSteps = 64;

// Kind 0 both for an item lying in the world and for an absent number.
ItemHolder holder_of(const World& w, ItemNumber item);
// The outermost holder of any kind; the item itself when it lies in the world.
ItemNumber root_holder(const World& w, ItemNumber item);
// The outermost container, following only "inside a container" links.
ItemNumber outermost_container(const World& w, ItemNumber item);
bool is_off_map(const World& w, ItemNumber item);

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
