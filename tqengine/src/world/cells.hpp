#pragma once
// The cell index: for each 256 x 256-unit cell, the records of items lying in
// the world whose footprint touches it.
//
// Map positions are 16-bit, so nearly every cell lies in the 256 x 256 cells
// from (0, 0); those live in a dense grid (one lookup, no hashing), made on
// the first filing. Cells of positions that scripts pushed outside the map
// go to a small table beside it.

#include <cstdint>
#include <climits>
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
  void add(MapCell cell, std::uint32_t index) {
    widen(cell);
    list(cell).push_back(index);
  }
  // Takes out every occurrence; an emptied list stays.
  void remove(MapCell cell, std::uint32_t index);

  // The smallest rectangle of cells holding every cell ever filed (emptied
  // lists stay, so it never shrinks); a walk outside it finds nothing.
  // Inverted (first above last) while nothing has been filed.
  std::int32_t first_x() const { return first_x_; }
  std::int32_t last_x() const { return last_x_; }
  std::int32_t first_y() const { return first_y_; }
  std::int32_t last_y() const { return last_y_; }

 private:
  static constexpr std::int32_t kSide = 256;
  using List = std::vector<std::uint32_t>;

  static bool in_grid(MapCell c) {
    return static_cast<std::uint32_t>(c.x) < kSide && static_cast<std::uint32_t>(c.y) < kSide;
  }
  static std::size_t slot(MapCell c) { return static_cast<std::size_t>(c.x) * kSide + static_cast<std::size_t>(c.y); }
  static std::uint64_t key(MapCell c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) |
           static_cast<std::uint32_t>(c.y);
  }
  List& list(MapCell cell);
  void widen(MapCell c) {
    if (c.x < first_x_) first_x_ = c.x;
    if (c.x > last_x_) last_x_ = c.x;
    if (c.y < first_y_) first_y_ = c.y;
    if (c.y > last_y_) last_y_ = c.y;
  }
  const List* find(MapCell cell) const;

  std::vector<List> grid_;
  // Only looked up by key, never walked, so its order cannot be seen.
  std::unordered_map<std::uint64_t, List> outside_;
  std::int32_t first_x_ = INT32_MAX;
  std::int32_t last_x_ = INT32_MIN;
  std::int32_t first_y_ = INT32_MAX;
  std::int32_t last_y_ = INT32_MIN;
};
