#pragma once
// The draw order of a view's items: a pairwise test on each item's box and
// screen extents, with a cascade of tie-breaks, turned into one order by a
// depth-first search over the items that share a 64-pixel square of the
// screen and whose rectangles overlap.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/painter.hpp"

// What the pairwise test reads of one item, computed once a sort.
struct SortEntry {
  // Quarter-unit box: x and y shifted right by 2, z, the box's width, depth
  // and height in those units (a flat item's height 0 or 1).
  std::int32_t qx = 0;
  std::int32_t qy = 0;
  std::int32_t qz = 0;
  std::int32_t qw = 0;
  std::int32_t qd = 0;
  std::int32_t qh = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t top = 0;
  // Screen extents of the box.
  std::int32_t left_x = 0;
  std::int32_t right_x = 0;
  std::int32_t far_x = 0;
  std::int32_t far_top_y = 0;
  std::int32_t near_x = 0;
  std::int32_t near_bottom_y = 0;
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  std::uint8_t flat = 0;
  std::uint8_t big_square = 0;
  // Shape flag bits as the item record copies them.
  std::uint8_t flag13 = 0;
  std::uint8_t flag3 = 0;
  std::uint8_t flag10 = 0;
  std::uint8_t flag8 = 0;
  std::uint8_t flag1 = 0;
  std::uint8_t flag4 = 0;
  std::uint8_t flag11 = 0;
  std::uint8_t animated = 0;
};

namespace painter {

// Box comparison results.
constexpr int kBehind = 0;
constexpr int kInFront = 1;
constexpr int kUndecided = 2;

// The entry of one item of the World.
SortEntry sort_entry(const WorldData& data, const World& w, std::uint32_t index);
// Appends one entry per listed item, in list order.
void fill_sort_entries(std::vector<SortEntry>& out, const WorldData& data, const World& w,
                       const std::vector<std::uint32_t>& items);

// Whether a lies behind b (0), in front of it (1), or neither is known (2).
int box_order(const SortEntry& a, const SortEntry& b);
// Whether a must be drawn before b.
bool draws_before(const SortEntry& a, const SortEntry& b);

// The depth-first search over list positions with their rectangles and
// entries: the positions in draw order. A position's neighbours are the
// unvisited positions sharing a 64-pixel square whose rectangles overlap
// its own and that draw before it; one already on the search stack is not
// a neighbour, so a cycle of the pairwise test is cut where the search
// meets it.
std::vector<std::uint32_t> search_order(const std::vector<ScreenRect>& rects,
                                        const std::vector<SortEntry>& entries);

// The items (World indices, in the start order of painter::visible_items)
// in the order they are drawn, first drawn first; every item once. The
// rectangles must be current.
std::vector<std::uint32_t> draw_order(const Painter& p, const WorldData& data, const World& w,
                                      const std::vector<std::uint32_t>& items);

}  // namespace painter
