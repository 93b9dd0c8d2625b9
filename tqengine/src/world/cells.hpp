#pragma once
// The cell index: for each 256 x 256-unit cell, the records of items lying in
// the world whose footprint touches it.
//
// Map positions are 16-bit, so nearly every cell lies in the 256 x 256 cells
// from (0, 0); those are found through a dense grid (one lookup, no hashing)
// of small numbers naming their lists, made on the first filing, so that a
// fresh World touches little memory for the cells it never uses. Cells of
// positions that scripts pushed outside the map go to a small table beside
// it, which keeps only the cells that list something: a script may carry an
// item through any number of far-off cells.
//
// Every list lives in one shared store, in a block whose size is a power of
// two; a full list moves to a block twice the size and its old block is kept
// for the next list of that size. Filing an item thus never calls the
// allocator once the store has grown to the World's size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

// (x >> 8, y >> 8), arithmetic shifts.
struct MapCell {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const MapCell&) const = default;
};

inline MapCell cell_of(std::int32_t x, std::int32_t y) { return {x >> 8, y >> 8}; }

// One number for a cell, ordered by x, then y, for tables and sorted lists.
inline std::uint64_t cell_key(MapCell c) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) |
         static_cast<std::uint32_t>(c.y);
}
inline MapCell cell_of_key(std::uint64_t k) {
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 32)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(k))};
}

class CellIndex {
 public:
  // The records listed in a cell, in filing order; empty for a cell never
  // used. Valid until the index next changes.
  std::span<const std::uint32_t> at(MapCell cell) const;
  void add(MapCell cell, std::uint32_t index) {
    List& l = list(cell);
    if (l.size == l.capacity) grow(l);
    store_[l.start + l.size++] = index;
  }
  // Takes out every occurrence; an emptied list stays in the grid and goes
  // outside it. Returns how many entries the list held, all looked at.
  std::size_t remove(MapCell cell, std::uint32_t index);

  // The cells of the dense grid run from (0, 0) to (kSide - 1, kSide - 1).
  static constexpr std::int32_t kSide = 256;
  // Calls f(cell, list) for every cell outside the grid that lists
  // something, in no particular order.
  template <class F>
  void each_outside(F f) const {
    for (const auto& [k, id] : outside_) f(cell_of_key(k), view(lists_[id - 1]));
  }

 private:
  // `size` entries from `start` in the store, in a block of `capacity`.
  struct List {
    std::size_t start = 0;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
  };

  static bool in_grid(MapCell c) {
    return static_cast<std::uint32_t>(c.x) < kSide && static_cast<std::uint32_t>(c.y) < kSide;
  }
  static std::size_t slot(MapCell c) {
    return static_cast<std::size_t>(c.x) * kSide + static_cast<std::size_t>(c.y);
  }
  std::span<const std::uint32_t> view(const List& l) const {
    return {store_.data() + l.start, l.size};
  }

  // The cell's list, made on first use.
  List& list(MapCell cell) {
    if (in_grid(cell) && !grid_.empty()) {
      if (const std::uint32_t id = grid_[slot(cell)]) return lists_[id - 1];
    }
    return new_or_outside_list(cell);
  }
  List& new_or_outside_list(MapCell cell);
  const List* find(MapCell cell) const;
  // Moves a full list to a block twice its size.
  void grow(List& l);
  std::size_t take_block(std::uint32_t size);
  // Gives back an emptied list of a cell outside the grid, with its block.
  void drop_outside(MapCell cell, std::uint32_t id);

  std::vector<std::uint32_t> grid_;  // 0: no list yet; else 1 + its place in lists_
  std::vector<List> lists_;
  std::vector<std::uint32_t> free_ids_;  // of lists_ entries given back
  // Walked only by each_outside, whose callers sort what they need, so its
  // order cannot be seen. Values as in grid_.
  std::unordered_map<std::uint64_t, std::uint32_t> outside_;
  std::vector<std::uint32_t> store_;
  // Starts of the blocks no list uses, by log2 of their size.
  std::array<std::vector<std::size_t>, 32> spare_;
};
