#pragma once
// Items touching an item: those overlapping its box or lying directly under
// it, the settle list that the game tick takes before it moves items, the
// items stacked on or under an item that actors and scripts ask for, and the
// tests of the game's two area searches (items around a point, items stacked
// on or under an item).

#include <cstdint>
#include <utility>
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
// What touching_items walks for an item of this box, in the World's walk
// units: the cells under its footprint and the entries they list.
std::uint64_t touching_work(const World& w, const WorldBox& box);

// Where an item lay before the moving items were stepped. What it touched
// then is not kept: in a heap every item touches every other, and the list
// would hold the heap's square. TouchedBefore finds it when it is needed.
struct Settling {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  ItemNumber number = 0;
  std::uint32_t record = 0;
  WorldBox box;
  std::uint8_t in_world = 0;  // lying in the world, not held
  std::uint8_t egg = 0;

  bool operator==(const Settling&) const = default;
};
// Each found item on the map with its position, in the order given.
std::vector<Settling> settle_list(const World& w, const std::vector<ItemNumber>& items);

// What the items of a settle list touched when it was taken, found after
// some of them moved: touching_items as it answered then. Nothing but those
// items may have changed since. The items that kept their place are found
// in the cells, those that moved (or left the world) by the boxes the list
// kept, through an index of those boxes by cell made here.
class TouchedBefore {
 public:
  TouchedBefore(const World& w, const std::vector<Settling>& list);
  std::vector<ItemNumber> of(const Settling& s) const;

 private:
  const World& w_;
  const std::vector<Settling>& list_;
  std::vector<std::uint64_t> moved_;  // a bit for each record
  // (cell key, place in the list) of each cell under a moved item's box.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> cells_;
};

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

// The recursive walk of touching. It searches the cells under each item it
// follows until those searches have cost `index_after` (in the World's walk
// count), then takes the rest from an index of the World's items, which
// costs about a search of every record to make and little for each item
// after; touching turns when the searches have cost some 16 looks a record.
// The list is the same wherever the walk turns.
void stacked_walk(const World& w, ItemNumber item, bool on_top, bool below,
                  std::uint64_t index_after, std::vector<ItemNumber>& out);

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
