/*
 * Maps grid cells to heights in an open-addressed hash table with linear probing. Lookups and
 * inserts walk the same probe path, and entries leave only all together.
 */
#include "tqrender/src/cell_heights.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kFirstSlots = 64;

}  // namespace

void CellHeights::clear() {
  for (Slot& s : slots_) s.used = 0;
  size_ = 0;
}

std::size_t CellHeights::home(GridKey cell) const {
  return static_cast<std::size_t>(mixed(cell) >> shift_);
}

const std::int32_t* CellHeights::find(GridKey cell) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(cell);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.used) return nullptr;
    if (s.key == cell) return &s.z;
  }
}

CellHeights::Slot& CellHeights::slot_for(GridKey cell, std::int32_t z) {
  // Keeps at least half the slots free, so every probe loop meets an unused slot and ends: with 64
  // slots, 32 entries fit. Growing moves the slots, so earlier pointers from find dangle.
  if (2 * (size_ + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(cell);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (!s.used) {
      s = Slot{cell, z, 1};
      ++size_;
      return s;
    }
    if (s.key == cell) return s;
  }
}

void CellHeights::raise(GridKey cell, std::int32_t z) {
  Slot& s = slot_for(cell, z);
  s.z = std::max(s.z, z);
}

void CellHeights::set(GridKey cell, std::int32_t z) { slot_for(cell, z).z = z; }

void CellHeights::grow() {
  std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSlots : 2 * slots_.size()));
  shift_ = 64;
  // Leaves 64 minus log2 of the power-of-two slot count: 64 slots give 58, so home takes the
  // hash's top six bits.
  for (std::size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
  size_ = 0;
  for (const Slot& s : old) {
    if (s.used) set(s.key, s.z);
  }
}
