#include "tqengine/src/world/carried_blocks.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/search.hpp"

namespace collision {

namespace {

constexpr std::uint32_t kNowhere = 0xFFFFFFFFu;

// The solid items lying in the cells under any of the boxes, each once.
// Two boxes that overlap share a cell, so these are all that may block.
std::vector<boxes::Entry> solid_under(const World& w, std::span<const WorldBox> boxes) {
  std::vector<std::uint64_t> keys;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    // A pile's items mostly lie on the cells of the one before.
    if (k > 0 && boxes[k].x0 == boxes[k - 1].x0 && boxes[k].y0 == boxes[k - 1].y0 &&
        boxes[k].x1 == boxes[k - 1].x1 && boxes[k].y1 == boxes[k - 1].y1) {
      continue;
    }
    search::detail::walk_cells(w.cells(), search::cells_of(search::footprint_of(boxes[k])),
                               [&](MapCell c) {
                                 keys.push_back(cell_key(c));
                                 return true;
                               });
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<std::uint32_t> found;
  std::uint64_t looked = keys.size();
  for (const std::uint64_t k : keys) {
    const auto list = w.cells().at(cell_of_key(k));
    looked += list.size();
    for (const std::uint32_t i : list) {
      if (is_solid(w.item(i))) found.push_back(i);
    }
  }
  search::unique_ascending(found, w.items().size());
  w.walked += world::kCellWork * looked;
  std::vector<boxes::Entry> out;
  out.reserve(found.size());
  for (const std::uint32_t i : found) out.push_back({w.item(i).box(), i});
  return out;
}

boxes::BoxTree one_tree(std::vector<boxes::Entry> entries, bool on) {
  const std::array<boxes::Group, 1> all{
      boxes::Group{0, static_cast<std::uint32_t>(entries.size())}};
  return boxes::BoxTree(std::move(entries), all, on);
}

// The carried items that block once put back: solid ones (by their
// position in the list).
std::vector<boxes::Entry> solid_carried(const World& w, std::span<const std::uint32_t> carried,
                                        std::span<const WorldBox> boxes) {
  std::vector<boxes::Entry> out;
  for (std::uint32_t k = 0; k < carried.size(); ++k) {
    const Item& it = w.item(carried[k]);
    if (it.solid && !it.egg) out.push_back({boxes[k], k});
  }
  return out;
}

// Whether an entry of the tree that is on, other than `own`, overlaps the box.
std::uint64_t any_overlap(boxes::BoxTree& tree, const WorldBox& box, std::uint32_t own,
                          bool& found) {
  const boxes::Group all{0, tree.size()};
  const boxes::Bounds b{box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
  return tree.each(all, b, [&](std::uint32_t at) {
    const boxes::Entry& e = tree.entry(at);
    found = e.index != own && boxes_meet(e.box, box);
    return !found;
  });
}

}  // namespace

CarriedBlocks::CarriedBlocks(const World& w, std::span<const std::uint32_t> carried,
                             std::span<const WorldBox> boxes)
    : lying_(one_tree(solid_under(w, boxes), true)),
      carried_(one_tree(solid_carried(w, carried, boxes), false)),
      where_(carried.size(), kNowhere),
      records_(carried.begin(), carried.end()) {
  for (std::uint32_t at = 0; at < carried_.size(); ++at) where_[carried_.entry(at).index] = at;
  w.walked += world::kCellWork * (lying_.build_work() + carried_.build_work());
}

bool CarriedBlocks::blocked(const World& w, std::size_t k, const WorldBox& box) {
  bool found = false;
  // A look for each tree asked, at least.
  std::uint64_t looked = 1 + any_overlap(lying_, box, records_[k], found);
  if (!found) looked += 1 + any_overlap(carried_, box, static_cast<std::uint32_t>(k), found);
  w.walked += world::kCellWork * looked;
  return found;
}

void CarriedBlocks::placed(std::size_t k, const WorldBox& box) {
  if (where_[k] != kNowhere) carried_.switch_on({0, carried_.size()}, where_[k], box);
}

}  // namespace collision
