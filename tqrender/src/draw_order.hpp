#pragma once
// The draw order of a view's items: a pairwise test on each item's box and
// screen extents, with a cascade of tie-breaks, turned into one order by a
// depth-first search over the items that share a 64-pixel square of the
// screen and whose rectangles overlap.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/paint_scratch.hpp"
#include "tqrender/src/painter.hpp"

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
// The same into `order`, working in the scratch's lists (rects and entries
// may be the scratch's own rects and entries).
void search_order(PaintScratch& scratch, const std::vector<ScreenRect>& rects,
                  const std::vector<SortEntry>& entries, std::vector<std::uint32_t>& order);

// The depth-first search itself, over n positions in start order:
// collect(p) fills scratch.behind with p's unvisited neighbours, ascending,
// each once; a position already on the search stack is not one.
template <class Collect>
void depth_first(PaintScratch& scratch, std::uint32_t n, Collect&& collect,
                 std::vector<std::uint32_t>& order) {
  std::vector<std::uint8_t>& state = scratch.state;
  state.assign(n, 0);
  order.clear();
  order.reserve(n);
  auto& stack = scratch.stack;  // (position, finishing)
  stack.clear();
  for (std::uint32_t start = 0; start < n; ++start) {
    stack.emplace_back(start, false);
    while (!stack.empty()) {
      const auto [pos, finishing] = stack.back();
      stack.pop_back();
      if (finishing) {
        state[pos] = 2;
        order.push_back(pos);
        continue;
      }
      if (state[pos] != 0) continue;
      state[pos] = 1;
      stack.emplace_back(pos, true);
      collect(pos);
      for (auto q = scratch.behind.rbegin(); q != scratch.behind.rend(); ++q)
        stack.emplace_back(*q, false);
    }
  }
}

// The items (World indices, in the start order of painter::visible_items)
// in the order they are drawn, first drawn first; every item once. The
// rectangles must be current.
std::vector<std::uint32_t> draw_order(const Painter& p, const WorldData& data, const World& w,
                                      const std::vector<std::uint32_t>& items);
// The same into `order` (not `items`), in the painter's scratch lists.
void draw_order(Painter& p, const WorldData& data, const World& w,
                const std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& order);

}  // namespace painter
