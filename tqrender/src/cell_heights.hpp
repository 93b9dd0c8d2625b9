#pragma once
// A hash map from a ground cell to a height, with open addressing. The roof
// map is rebuilt whole, thousands of cells at a time, where a node-based map
// spent most of its time allocating.

#include <cstdint>
#include <vector>

#include "tqrender/src/screen_rects.hpp"

class CellHeights {
 public:
  // Empties the map, keeping its room.
  void clear();
  // The cell's height; null when the cell has none.
  const std::int32_t* find(GridKey cell) const;
  // Sets the cell's height to the larger of z and its own; a new cell takes z.
  void raise(GridKey cell, std::int32_t z);
  void set(GridKey cell, std::int32_t z);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Calls f(cell, height) for every cell, in no particular order.
  template <class F>
  void each(F&& f) const {
    for (const Slot& s : slots_) {
      if (s.used) f(s.key, s.z);
    }
  }

 private:
  struct Slot {
    GridKey key;
    std::int32_t z = 0;
    std::uint8_t used = 0;
  };

  std::size_t home(GridKey cell) const;
  // The cell's slot; a new one holds z.
  Slot& slot_for(GridKey cell, std::int32_t z);
  void grow();

  std::vector<Slot> slots_;  // a power of two long, at most half used
  std::size_t size_ = 0;
  unsigned shift_ = 64;  // 64 - log2 of the slot count
};
