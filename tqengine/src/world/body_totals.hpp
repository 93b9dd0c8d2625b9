#pragma once
// Sums over the items an actor carries: the armour of what it wears, the
// weight of a list, the worn-item flags. Quantities are unsigned 32-bit with
// wrapping sums.

#include <cstdint>
#include <span>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace contents {

// The armour of one worn item: its weapon record's armour in the weapon slot
// (none without a weapon table), else the body-armour table by frame.
std::uint32_t armour_of(const WorldData& data, const StoredItem& item);
// The start plus the armour of every listed item that resolves and is worn.
std::uint32_t armour_total(const WorldData& data, const World& w, std::span<const ItemNumber> list,
                           std::uint32_t start);
// The start plus the weight of every listed item with its contents.
std::uint32_t weight_total(const WorldData& data, const World& w, std::span<const ItemNumber> list,
                           std::uint32_t start);
// The mask with bit 3 set when a listed item that resolves is a worn
// shape 842.
std::uint32_t worn_flags(const World& w, std::span<const ItemNumber> list, std::uint32_t mask);

}  // namespace contents
