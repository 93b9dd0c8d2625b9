#pragma once
// The cell index: for each 256 x 256-unit cell, the records of items lying in
// the world whose footprint touches it.
//
// Map positions are 16-bit, so nearly every cell lies in the 256 x 256 cells
// from (0, 0); those are found through a dense grid (one lookup, no hashing)
// of small numbers naming their lists, made on the first filing, so that a
// fresh World touches little memory for the cells it never uses. Cells of
// positions that scripts pushed outside the map go to a small table beside
// it.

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

class CellIndex {
 public:
  // The records listed in a cell, in filing order; empty for a cell never used.
  std::span<const std::uint32_t> at(MapCell cell) const;
  void add(MapCell cell, std::uint32_t index) { list(cell).push_back(index); }
  // Takes out every occurrence; an emptied list stays.
  void remove(MapCell cell, std::uint32_t index);

  // The cells of the dense grid run from (0, 0) to (kSide - 1, kSide - 1).
  static constexpr std::int32_t kSide = 256;
  // Calls f(cell, list) for every cell outside the grid that was ever used,
  // in no particular order.
  template <class F>
  void each_outside(F f) const {
    for (const auto& [k, list] : outside_) f(cell_of_key(k), std::span<const std::uint32_t>(list));
  }

 private:
  using List = std::vector<std::uint32_t>;

  static bool in_grid(MapCell c) {
    return static_cast<std::uint32_t>(c.x) < kSide && static_cast<std::uint32_t>(c.y) < kSide;
  }
  static std::size_t slot(MapCell c) { return static_cast<std::size_t>(c.x) * kSide + static_cast<std::size_t>(c.y); }
  static std::uint64_t key(MapCell c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) |
           static_cast<std::uint32_t>(c.y);
  }
  static MapCell cell_of_key(std::uint64_t k) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 32)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(k))};
  }
  List& list(MapCell cell);
  const List* find(MapCell cell) const;

  std::vector<std::uint32_t> grid_;  // 0: no list yet; else 1 + its place in lists_
  std::vector<List> lists_;
  // Walked only by each_outside, whose callers sort what they need, so its
  // order cannot be seen.
  std::unordered_map<std::uint64_t, List> outside_;
};
