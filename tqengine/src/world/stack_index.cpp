#include "tqengine/src/world/stack_index.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/order.hpp"

namespace stacks {

StackIndex::StackIndex(const World& w, Face face, const Taken& taken) {
  const std::vector<Item>& items = w.items();
  std::vector<std::pair<std::int32_t, std::uint32_t>> keyed;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (!search::lies_on_map(it) || taken.has(i)) continue;
    keyed.emplace_back(face == Face::kBottom ? it.stored.z : it.z1, i);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<boxes::Entry> entries;
  std::vector<boxes::Group> groups;
  for (const auto& [z, i] : keyed) {
    const auto at = static_cast<std::uint32_t>(entries.size());
    if (heights_.empty() || heights_.back() != z) groups.push_back({at, at});
    ++groups.back().hi;
    heights_.push_back(z);
    entries.push_back({w.item(i).box(), i});
  }
  tree_.emplace(std::move(entries), groups, true);
  w.walked += world::kCellWork *
              (items.size() + keyed.size() * std::bit_width(keyed.size()) + tree_->build_work());
}

std::optional<boxes::Group> StackIndex::group_at(std::int32_t z) {
  // A pile asks for one height over and over.
  if (last_ && last_->first == z) return last_->second;
  const auto [first, last] = std::equal_range(heights_.begin(), heights_.end(), z);
  std::optional<boxes::Group> g;
  if (first != last) {
    g = boxes::Group{static_cast<std::uint32_t>(first - heights_.begin()),
                     static_cast<std::uint32_t>(last - heights_.begin())};
  }
  last_.emplace(z, g);
  return g;
}

void StackIndex::take(const World& w, std::int32_t z, const WorldBox& box, Taken& taken,
                      std::vector<std::uint32_t>& out) {
  std::uint64_t looked = 1;
  if (const auto g = group_at(z)) {
    const boxes::Bounds b{box.x0, box.y0, -boxes::kOpen, box.x1, box.y1, boxes::kOpen};
    looked += tree_->each(*g, b, [&](std::uint32_t at) {
      const boxes::Entry& e = tree_->entry(at);
      // One the walk took from the cells is switched off when met.
      const bool earlier = taken.has(e.index);
      if (!earlier && collision::feet_meet(e.box, box)) {
        taken.add(e.index);
        out.push_back(e.index);
      }
      if (earlier || collision::feet_meet(e.box, box)) tree_->switch_off(*g, at);
      return true;
    });
  }
  w.walked += world::kCellWork * looked;
}

}  // namespace stacks
