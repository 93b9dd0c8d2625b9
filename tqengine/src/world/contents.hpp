#pragma once
// What containers hold, and putting items into them. None of the moves checks
// weight, room or loops: callers ask the checks of moves.hpp first.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/world.hpp"

namespace contents {

// The live items directly inside the container, in record order. A removed
// or absent container still yields the items that name it as parent.
std::vector<ItemNumber> children(const World& w, ItemNumber container);
// The same query, for the player's item windows.
inline std::vector<ItemNumber> children_of(const World& w, ItemNumber container) {
  return children(w, container);
}
// Found, and its shape is of the container family.
bool is_container(const World& w, ItemNumber item);

// The item lies in the container at (x, y), z 0, off the map, no longer worn.
void put_into(World& w, const WorldData& data, ItemNumber item, ItemNumber container,
              std::int32_t x, std::int32_t y);
// put_into at a random place (two draws of the World's generator); an item
// that thereby comes into the Avatar's possession is marked with its contents.
void put_into_random(World& w, const WorldData& data, ItemNumber item, ItemNumber container);
// Sets stored flag 0x0004 on the item and on everything inside it.
void mark_tree(World& w, const WorldData& data, ItemNumber item);

}  // namespace contents
