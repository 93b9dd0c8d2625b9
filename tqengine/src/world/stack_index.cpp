/*
 * Groups the on-map items by the height of one face and hands them out by height and footprint.
 * Construction sorts them, records one group per distinct height and builds a single tree over all
 * groups; each take then finds its group by binary search and searches only that part. The Taken
 * set is shared with the caller: construction skips what it holds, and take both reads and extends
 * it.
 */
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
  entries.reserve(keyed.size());
  for (const auto& [z, i] : keyed) {
    const auto at = static_cast<std::uint32_t>(entries.size());
    // Sorted input keeps equal heights together, and hi ends one past the group's last entry:
    // heights 0, 0, 20 give groups 0..2 and 2..3.
    if (heights_.empty() || heights_.back() != z) {
      heights_.push_back(z);
      groups_.push_back({at, at});
    }
    ++groups_.back().hi;
    entries.push_back({w.item(i).box(), i});
  }
  tree_.emplace(std::move(entries), groups_, true);
  w.walked += world::kCellWork *
              (items.size() + keyed.size() * std::bit_width(keyed.size()) + tree_->build_work());
}

std::pair<std::optional<boxes::Group>, std::uint64_t> StackIndex::group_at(std::int32_t z) {
  // A pile asks for one height over and over.
  if (last_ && last_->first == z) return {last_->second, 0};
  const auto at = std::lower_bound(heights_.begin(), heights_.end(), z);
  const auto k = static_cast<std::size_t>(at - heights_.begin());
  std::optional<boxes::Group> g;
  if (at != heights_.end() && *at == z) g = groups_[k];
  // A height without a group is remembered too, so asking for it again costs no search.
  last_.emplace(z, g);
  return {g, std::bit_width(heights_.size())};
}

void StackIndex::take(const World& w, std::int32_t z, const WorldBox& box, Taken& taken,
                      std::vector<std::uint32_t>& out) {
  const auto [g, heights] = group_at(z);
  std::uint64_t work = 1 + heights;
  if (g) {
    const std::size_t before = out.size();
    const boxes::Bounds b{box.x0, box.y0, -boxes::kOpen, box.x1, box.y1, boxes::kOpen};
    const std::uint64_t nodes = tree_->take_each(*g, b, [&](std::uint32_t at) {
      const boxes::Entry& e = tree_->entry(at);
      // One the walk took from the cells is switched off when met.
      if (taken.has(e.index)) return true;
      // False leaves the entry in the tree, so a later box at this height can still take it.
      if (!collision::feet_meet(e.box, box)) return false;
      taken.add(e.index);
      out.push_back(e.index);
      return true;
    });
    work += kNodeWork * nodes + kTakenWork * (out.size() - before);
  }
  w.walked += world::kCellWork * work;
}

}  // namespace stacks
