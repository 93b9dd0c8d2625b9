#pragma once
// Screen rectangles of the World's items: the box that an item's pictures
// cover on the screen at scale 1, around the item's projected point, before
// any camera offset.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

// x, y, w, h in unscaled screen pixels: an item's box (all zero: none) or a
// view.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;

  bool operator==(const ScreenRect&) const = default;
  bool none() const { return x == 0 && y == 0 && w == 0 && h == 0; }
};

// A square of a grid on the screen or the ground: a 128-pixel bucket or a
// 32-unit roof cell.
struct GridKey {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const GridKey&) const = default;
};

// The key's halves packed into one word and mixed by one multiply; a hash
// takes its top bits.
constexpr std::uint64_t mixed(const GridKey& k) {
  const std::uint64_t packed =
      (std::uint64_t{static_cast<std::uint32_t>(k.x)} << 32) | static_cast<std::uint32_t>(k.y);
  return packed * 0x9E3779B97F4A7C15ull;
}

struct GridKeyHash {
  std::size_t operator()(const GridKey& k) const noexcept {
    return static_cast<std::size_t>(mixed(k) >> 17);
  }
};

// Lists of item positions filed by grid square.
using GridLists = std::unordered_map<GridKey, std::vector<std::uint32_t>, GridKeyHash>;

namespace painter {

struct ScreenPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;

  bool operator==(const ScreenPoint&) const = default;
};

// The projected point of a stored position at scale 1, before the camera:
// x/4 - y/4 across and x/8 + y/8 - z down, each coordinate divided
// (truncating) on its own.
constexpr ScreenPoint project(const StoredItem& s) {
  return {std::int64_t{s.x / 4} - s.y / 4, std::int64_t{s.x / 8} + s.y / 8 - s.z};
}

// Division rounding toward minus infinity: bucket indices of negative
// coordinates round down, where C++ division truncates.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The squares of a grid of `size` pixels that a rectangle touches, its
// right and bottom edges included: columns x0 to x1, rows y0 to y1.
struct GridSpan {
  std::int64_t x0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y0 = 0;
  std::int64_t y1 = 0;
};

constexpr GridSpan grid_span(const ScreenRect& r, std::int64_t size) {
  return {floor_div(r.x, size), floor_div(std::int64_t{r.x} + r.w, size), floor_div(r.y, size),
          floor_div(std::int64_t{r.y} + r.h, size)};
}

// Calls f(GridKey) for every square of the span, column by column.
template <class F>
void each_square(const ScreenRect& r, std::int64_t size, F&& f) {
  const GridSpan s = grid_span(r, size);
  for (std::int64_t x = s.x0; x <= s.x1; ++x) {
    for (std::int64_t y = s.y0; y <= s.y1; ++y) {
      f(GridKey{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
  }
}

// Whether the rectangle meets the view with some area: touching edges do not
// count, and neither does an empty rectangle.
inline bool overlaps(const ScreenRect& r, const ScreenRect& view) {
  // Without this, an all-zero rectangle would meet any view strictly
  // around screen (0, 0).
  if (r.w <= 0 || r.h <= 0 || view.w <= 0 || view.h <= 0) return false;
  return std::int64_t{r.x} < std::int64_t{view.x} + view.w &&
         std::int64_t{view.x} < std::int64_t{r.x} + r.w &&
         std::int64_t{r.y} < std::int64_t{view.y} + view.h &&
         std::int64_t{view.y} < std::int64_t{r.y} + r.h;
}

// The item's box at scale 1: the union of its frames' boxes (every frame of
// an animated shape), its overlay joined in; all zero for an item that does
// not lie in the world or has no frame to draw.
ScreenRect item_screen_rect(const WorldData& data, const World& w, std::uint32_t index);

}  // namespace painter
