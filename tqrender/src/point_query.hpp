#pragma once
// Which items lie under a screen point: the painter's rectangles, visibility
// and draw order on a one-pixel view, walked from the top, each candidate
// tested against its frame's own pixels.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/shape.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/painter.hpp"

namespace painter {

// The numbers of the items under the unscaled screen point (x, y), topmost
// first. With the pixel test off every item whose rectangle holds the point
// counts.
std::vector<ItemNumber> items_at(Painter& p, const WorldData& data, const ShapeArchive& shapes,
                                 World& w, std::int32_t x, std::int32_t y, bool pixel_test,
                                 const PaintOptions& options);
// The topmost of them, pixel-tested.
std::optional<ItemNumber> item_at(Painter& p, const WorldData& data, const ShapeArchive& shapes,
                                  World& w, std::int32_t x, std::int32_t y,
                                  const PaintOptions& options);

// Whether the point falls on a drawn pixel of the item's own frame (not the
// overlay, nor another frame of an animated shape).
bool pixel_hit(const ShapeArchive& shapes, const World& w, std::uint32_t index, std::int32_t x,
               std::int32_t y, bool pixel_test);
// The numbers of the items of the draw order that pass the pixel test, from
// the last drawn to the first.
std::vector<ItemNumber> collect_hits(const ShapeArchive& shapes, const World& w,
                                     const std::vector<std::uint32_t>& order, std::int32_t x,
                                     std::int32_t y, bool pixel_test);

}  // namespace painter
