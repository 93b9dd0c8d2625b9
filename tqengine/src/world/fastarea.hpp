#pragma once
// The fast area: the 512-unit blocks around the Avatar in which items are
// active. It reaches H blocks along x + y (the screen's vertical) and W
// blocks along x - y (the screen's horizontal), without the four corner
// blocks, and grows with the world view so that a larger window wakes more
// of the map. Each update marks the items inside and reports those that came
// in and those that went out; the game turns them into script events.

#include <vector>

#include "tqengine/src/world/world.hpp"

// The world view in screen pixels, as the game keeps it.
struct ViewSize {
  float width = 0;
  float height = 0;
};

struct FastAreaChange {
  std::vector<ItemNumber> entered;  // in record order
  std::vector<ItemNumber> left;     // in record order; removed items are not reported
};

namespace world {

// The reach in blocks beyond the base of 7 (x + y) and 3 (x - y) for a view:
// one block more for each further 128 pixels of height and 256 of width.
std::int32_t extra_blocks(float pixels, float base, float per_block);

// The fast area's half sizes in blocks, along x + y and along x - y.
struct FastAreaSize {
  std::int64_t sum = 7;
  std::int64_t diff = 3;
};
// The half sizes for a view: the base reach plus the view's extra blocks.
FastAreaSize fast_area_size(ViewSize view);
// Whether the block of (x, y) lies in the area of that size around the block
// of (cx, cy), its four corner blocks excluded.
bool in_area(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, FastAreaSize size);

FastAreaChange update_fast_area(World& w, ViewSize view);

}  // namespace world
