#pragma once
// Items touching an item: those overlapping its box or lying directly under
// it, the settle list that the game tick takes before it moves items, the
// items stacked on or under an item that actors and scripts ask for, and the
// tests of the game's two area searches (items around a point, items stacked
// on or under an item).

#include <cstdint>
#include <vector>

#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/search.hpp"

namespace collision {

bool overlaps_or_supports(std::uint32_t index, const Item& it, std::uint32_t queried,
                          const WorldBox& item_box);

// Items overlapping the item's box or lying directly under it, in record
// order; items resting on its top are not among them. Empty unless the item
// lies in the world on the map.
std::vector<ItemNumber> touching_items(const World& w, ItemNumber item);

struct Settling {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  ItemNumber number = 0;
  std::vector<ItemNumber> touching;

  bool operator==(const Settling&) const = default;
};
// Each found item on the map with its position and touching items, in the
// order given.
std::vector<Settling> settle_list(const World& w, const std::vector<ItemNumber>& items);

}  // namespace collision

namespace search {

// The stored position lies in the rectangle (ends included), unless the item
// is a glob member outside the fast area.
bool in_square_awake(const Item& it, const WorldRect& r);
// Footprints overlap, and the item rests on the box's top (when on_top is
// asked) or the box rests on it (when below is asked).
bool is_stacked_with(std::uint32_t index, const Item& it, std::uint32_t queried, const WorldBox& b,
                     bool on_top, bool below);

}  // namespace search

namespace actors {

// Appends the items resting on the item's top (on_top) and those its bottom
// rests on (below), in search order. When recursive, each of them is
// preceded by what rests on it in turn (upward from an item above, downward
// from one below), so items farther along a stack come first. Nothing for a
// missing item.
// Each item is appended at most once, and a stack is followed at most
// kMaxStackDepth items up or down.
void touching(const World& w, ItemNumber item, bool on_top, bool below, bool recursive,
              std::vector<ItemNumber>& out);

// How far the actors' searches follow a stack or a container nesting.
constexpr std::size_t kMaxStackDepth = 64;

// The items whose own position lies in x - radius - extra_x .. x + radius by
// y - radius - extra_y .. y + radius (ends included), except glob members
// outside the fast area, in search order; with contents, each followed by
// everything inside it.
std::vector<ItemNumber> nearby(const World& w, std::int32_t x, std::int32_t y, std::int32_t radius,
                               std::int32_t extra_x, std::int32_t extra_y, bool with_contents);
// Appends everything inside the item, depth first, each child followed by
// its own contents; each item once, at most kMaxStackDepth levels deep.
void append_contents(const World& w, ItemNumber item, std::vector<ItemNumber>& out);

}  // namespace actors
