#pragma once
// Item selections the game makes over a World or over a list of numbers. Each
// returns a new list in a fixed order and changes nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "tqdata/src/flex.hpp"
#include "tqengine/src/world/world.hpp"

namespace world {

// Entry numbers, ascending, of the maps whose fixed-items entry holds at
// least one whole item record.
std::vector<std::uint32_t> maps_with_items(const FlexArchive& fixed);
// Numbers from 256 up of the live items on the map, in record order.
std::vector<ItemNumber> live_item_numbers(const World& w);
// Whether the save leaves the number's live record out: non-fixed, lying in
// the world and flagged temporary.
bool left_out_of_save(const World& w, ItemNumber n);
// The live items on the map that the save leaves out, in record order.
std::vector<ItemNumber> unsaved_world_items(const World& w);
// The listed numbers that are live and not excluded, in list order.
std::vector<ItemNumber> present_except(const World& w, std::span<const ItemNumber> list,
                                       std::span<const ItemNumber> excluded);
// The NPC numbers (1 to 255) of the list, in list order.
std::vector<ItemNumber> npc_numbers_in(std::span<const ItemNumber> list);

}  // namespace world
