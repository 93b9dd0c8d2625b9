#include "tqengine/src/world/cells.hpp"

#include <algorithm>
#include <utility>

CellIndex::List& CellIndex::list(MapCell cell) {
  if (!in_grid(cell)) return outside_[key(cell)];
  if (grid_.empty()) grid_.resize(static_cast<std::size_t>(kSide) * kSide);
  std::uint32_t& id = grid_[slot(cell)];
  if (id == 0) {
    lists_.emplace_back();
    id = static_cast<std::uint32_t>(lists_.size());
  }
  return lists_[id - 1];
}

const CellIndex::List* CellIndex::find(MapCell cell) const {
  if (in_grid(cell)) {
    if (grid_.empty()) return nullptr;
    const std::uint32_t id = grid_[slot(cell)];
    return id == 0 ? nullptr : &lists_[id - 1];
  }
  const auto found = outside_.find(key(cell));
  return found == outside_.end() ? nullptr : &found->second;
}

std::span<const std::uint32_t> CellIndex::at(MapCell cell) const {
  const List* found = find(cell);
  if (!found) return {};
  return *found;
}

void CellIndex::remove(MapCell cell, std::uint32_t index) {
  // The index itself is not const here, so its list may be changed.
  if (List* found = const_cast<List*>(std::as_const(*this).find(cell))) std::erase(*found, index);
}
