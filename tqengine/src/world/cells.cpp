#include "tqengine/src/world/cells.hpp"

#include <algorithm>

CellIndex::List& CellIndex::list(MapCell cell) {
  if (!in_grid(cell)) return outside_[key(cell)];
  if (grid_.empty()) grid_.resize(static_cast<std::size_t>(kSide) * kSide);
  return grid_[slot(cell)];
}

const CellIndex::List* CellIndex::find(MapCell cell) const {
  if (in_grid(cell)) return grid_.empty() ? nullptr : &grid_[slot(cell)];
  const auto found = outside_.find(key(cell));
  return found == outside_.end() ? nullptr : &found->second;
}

std::span<const std::uint32_t> CellIndex::at(MapCell cell) const {
  const List* found = find(cell);
  if (!found) return {};
  return *found;
}

void CellIndex::remove(MapCell cell, std::uint32_t index) {
  if (in_grid(cell) && grid_.empty()) return;
  if (!in_grid(cell) && !outside_.contains(key(cell))) return;
  std::erase(list(cell), index);
}
