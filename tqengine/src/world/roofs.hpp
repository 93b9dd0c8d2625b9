#pragma once
// Roofs over items: the nearest roof above an item, which sets the height
// above which the view is cut away, and whether two items are separated by
// a roof or floor (for barks and sound placement).

#include <cstdint>
#include <optional>

#include "tqengine/src/world/collision.hpp"

namespace collision {

// Roofs are looked for up to this far above an item's bottom plus its height.
constexpr std::int32_t kRoofReach = 250;

bool is_roof_over(const Item& it, const WorldBox& item_box);
// Whether roof a is nearer to an item whose top is `top` than roof b: a
// roof the item pokes into is at distance 0, otherwise the distance is its
// bottom less the item's top; then the lower bottom.
bool nearest_roof(const Item& a, const Item& b, std::int32_t top);

// The bottom z of the nearest roof over the item.
std::optional<std::int32_t> roof_above(const World& w, ItemNumber item);
// False when the higher of the two items' outermost containers lies on or
// above the roof over the lower one; true when either is missing.
bool no_roof_between(const World& w, ItemNumber a, ItemNumber b);

}  // namespace collision
