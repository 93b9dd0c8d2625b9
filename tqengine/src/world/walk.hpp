#pragma once
// The one walk over what an item holds, for every operation whose depth comes
// from the data. It keeps its own stack, so no nesting can exhaust the
// program's; a holder loop is cut where it comes back to the starting item,
// and the walk never makes more visits than the World has records.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/world.hpp"

namespace world {

// Visits everything inside `root`, depth first with each level in record
// order, each item before its own contents. visit(record index, depth), depth
// 1 for the direct contents, returns whether to go into that item's contents.
template <class Visit>
void walk_inside(const World& w, ItemNumber root, Visit&& visit) {
  struct Entry {
    std::uint32_t index;
    std::uint32_t depth;
  };
  std::vector<Entry> stack;
  auto push_contents = [&](ItemNumber parent, std::uint32_t depth) {
    const auto& list = w.contents().of(parent);
    w.walked += world::kContentsWork * list.size();
    // Last first, so that the first comes off the stack first.
    list.each_backward([&](std::uint32_t index) { stack.push_back({index, depth}); });
  };
  push_contents(root, 1);
  std::size_t budget = w.items().size();
  while (!stack.empty() && budget > 0) {
    const Entry e = stack.back();
    stack.pop_back();
    const ItemNumber n = w.numbers()[e.index];
    if (n == root) continue;
    --budget;
    if (visit(e.index, e.depth)) push_contents(n, e.depth + 1);
  }
}

}  // namespace world
