/*
 * Files item records by map cell: a cell leads to a small id, the id to a list, and the list to a
 * block in the shared store. Id 0 means no list, so ids are one more than the place in lists_.
 * Blocks are known by their start offsets, which stay right when the store is resized.
 */
#include "tqengine/src/world/cells.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr std::uint32_t kFirstBlock = 4;

}  // namespace

CellIndex::List& CellIndex::new_or_outside_list(MapCell cell) {
  std::uint32_t* id = nullptr;
  if (in_grid(cell)) {
    if (grid_.empty()) grid_.resize(static_cast<std::size_t>(kSide) * kSide);
    id = &grid_[slot(cell)];
  } else {
    id = &outside_[cell_key(cell)];
  }
  // Ids given back by far-off cells are reused first, so lists_ does not grow as items wander
  // outside the grid.
  if (*id == 0 && !free_ids_.empty()) {
    *id = free_ids_.back();
    free_ids_.pop_back();
  } else if (*id == 0) {
    lists_.emplace_back();
    *id = static_cast<std::uint32_t>(lists_.size());
  }
  return lists_[*id - 1];
}

const CellIndex::List* CellIndex::find(MapCell cell) const {
  std::uint32_t id = 0;
  if (in_grid(cell)) {
    if (!grid_.empty()) id = grid_[slot(cell)];
  } else if (const auto found = outside_.find(cell_key(cell)); found != outside_.end()) {
    id = found->second;
  }
  return id == 0 ? nullptr : &lists_[id - 1];
}

std::span<const std::uint32_t> CellIndex::at(MapCell cell) const {
  const List* found = find(cell);
  if (!found) return {};
  return view(*found);
}

std::size_t CellIndex::remove(MapCell cell, std::uint32_t index) {
  // The index itself is not const here, so its list may be changed.
  List* found = const_cast<List*>(std::as_const(*this).find(cell));
  if (!found) return 0;
  const std::size_t looked = found->size;
  const auto first = store_.begin() + static_cast<std::ptrdiff_t>(found->start);
  const auto kept = std::remove(first, first + found->size, index);
  // Only the size shrinks; the block stays with the list for later filings.
  found->size = static_cast<std::uint32_t>(kept - first);
  if (found->size == 0 && !in_grid(cell)) {
    drop_outside(cell, static_cast<std::uint32_t>(found - lists_.data()) + 1);
  }
  return looked;
}

void CellIndex::drop_outside(MapCell cell, std::uint32_t id) {
  List& l = lists_[id - 1];
  // A list with no block is skipped, since countr_zero(0) is 32, one past the last entry of
  // spare_.
  if (l.capacity != 0)
    spare_[static_cast<std::size_t>(std::countr_zero(l.capacity))].push_back(l.start);
  l = List{};
  outside_.erase(cell_key(cell));
  free_ids_.push_back(id);
}

std::size_t CellIndex::take_block(std::uint32_t size) {
  auto& spare = spare_[static_cast<std::size_t>(std::countr_zero(size))];
  if (!spare.empty()) {
    const std::size_t start = spare.back();
    spare.pop_back();
    return start;
  }
  const std::size_t start = store_.size();
  store_.resize(start + size);
  return start;
}

void CellIndex::grow(List& l) {
  if (l.capacity == 0) {
    l.start = take_block(kFirstBlock);
    l.capacity = kFirstBlock;
    return;
  }
  // The last block of the store grows where it lies.
  if (l.start + l.capacity == store_.size()) {
    // Adding the old capacity doubles the block without a copy: 4 entries at the store's end
    // become 8.
    store_.resize(store_.size() + l.capacity);
    l.capacity *= 2;
    return;
  }
  const std::size_t start = take_block(l.capacity * 2);
  std::copy_n(store_.begin() + static_cast<std::ptrdiff_t>(l.start), l.size,
              store_.begin() + static_cast<std::ptrdiff_t>(start));
  // The old block is released only after its entries are copied out.
  spare_[static_cast<std::size_t>(std::countr_zero(l.capacity))].push_back(l.start);
  l.start = start;
  l.capacity *= 2;
}
