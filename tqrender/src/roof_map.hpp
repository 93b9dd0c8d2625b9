#pragma once
// The roof map: for each 32-unit ground cell that a roof covers entirely,
// the height of the highest such roof, with every footprint moved to where
// its top would be drawn at height 0. An item whose whole footprint, from
// its bottom to its top, lies under roof cells higher than itself cannot be
// seen and is left out of the paint.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/cell_heights.hpp"
#include "tqrender/src/screen_rects.hpp"

using RoofMap = CellHeights;

// What of an item the roof map reads. A change of anything else, such as
// its frame, leaves the map as it is.
struct RoofPart {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t shape = 0;
  std::uint16_t holder = 0;
  std::uint8_t removed = 0;
  std::uint8_t off_map = 0;
  std::uint8_t covers = 0;
  std::uint8_t roof = 0;
  std::uint8_t cut_visible = 0;

  bool operator==(const RoofPart&) const = default;
};

namespace painter {

// Memo bytes of the covered test, one per World item.
namespace covered {
constexpr std::uint8_t kUnknown = 0;
constexpr std::uint8_t kOpen = 1;
constexpr std::uint8_t kCovered = 2;
}  // namespace covered

// Whether the shape carries the roof-map flag; none beyond the table do.
bool roof_map_shape(const WorldData& data, std::uint32_t shape);

// Whether the view's options leave the item out: an item of a shape with
// flag bit 10 unless hidden items are shown, and one above the cut-away
// height that is not marked to stay visible.
bool left_out(const Item& it, std::optional<std::int32_t> cut_away, bool show_hidden);

RoofPart roof_part(const Item& it);

// Empties the map and files every roof of the World that is drawn with
// these options.
void build_roof_map(RoofMap& roofs, const WorldData& data, const World& w,
                    std::optional<std::int32_t> cut_away, bool show_hidden);
// The same, keeping each item's roof part by index in `parts`.
void build_roof_map(RoofMap& roofs, std::vector<RoofPart>& parts, const WorldData& data,
                    const World& w, std::optional<std::int32_t> cut_away, bool show_hidden);

// Whether the item lies entirely under the roof map; answered once per item
// and kept in the memo (grown as needed) until its byte is reset.
bool is_covered(std::vector<std::uint8_t>& memo, const RoofMap& roofs, const WorldData& data,
                const World& w, std::uint32_t index);

// Whether every cell from cy0 to cy1 of column cx holds a roof above z.
bool column_covered(const RoofMap& roofs, std::int32_t cx, std::int32_t cy0, std::int32_t cy1,
                    std::int32_t z);

}  // namespace painter
