/*
 * Works out which items are hidden under roofs. A build walks the World once and raises the ground
 * cells of each roof the options leave in; the covered test then looks up an item's cells and
 * keeps the answer in a memo byte. Both sides shift positions by 4 ground units per unit of z, so
 * that their cells can be compared. Roofs mark only cells they fill, while items need every cell
 * they touch, so a doubtful item is drawn.
 */
#include "tqrender/src/roof_map.hpp"

#include <algorithm>

namespace painter {

namespace {

bool is_roof(const WorldData& data, const Item& it, std::optional<std::int32_t> cut_away,
             bool show_hidden) {
  if (it.removed || it.off_map || it.holder.kind != holder::kWorld || !it.covers) return false;
  // A roof the view leaves out must not hide what lies below it, so it marks no cells.
  return !left_out(it, cut_away, show_hidden) && roof_map_shape(data, it.stored.shape);
}

// Marks the cells lying entirely inside the half-open footprint
// (px - 32 xs, px] x (py - 32 ys, py], >> rounding toward minus infinity.
// Cells stay within 32 bits: |px| < 2^35. A cell keeps its highest roof's
// own z, also below 0, so a sunken roof never hides what stands above it.
void mark_roof(RoofMap& roofs, const StoredItem& s, const ShapeInfo& info) {
  const std::int64_t top = std::int64_t{s.z} + 8 * std::int64_t{info.z_size};
  const std::int64_t px = s.x - 4 * top;
  const std::int64_t py = s.y - 4 * top;
  // With px 1023 and x_size 2 the footprint is 960 to 1023, cells 30 and 31. With px 1022 it is
  // 959 to 1022, and only cell 30 is full. A small roof off the grid may fill none, and the loops
  // then do nothing.
  const std::int64_t cx0 = ((px - 32 * std::int64_t{info.x_size}) >> 5) + 1;
  const std::int64_t cx1 = ((px + 1) >> 5) - 1;
  const std::int64_t cy0 = ((py - 32 * std::int64_t{info.y_size}) >> 5) + 1;
  const std::int64_t cy1 = ((py + 1) >> 5) - 1;
  for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
      roofs.raise({static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)}, s.z);
    }
  }
}

// Every cell the footprint touches between its bottom and its top, moved to
// height 0, must lie under a roof above the item.
bool covered_now(const RoofMap& roofs, const WorldData& data, const Item& it) {
  const ShapeInfo& info = data.info(it.stored.shape);
  const std::int64_t xs = info.x_size, ys = info.y_size, zs = info.z_size;
  const bool flat_roof = (info.flags & shapeflag::kRoofMap) != 0;
  // The height is 8 zs, at 4 ground units each. An item of no height counts as one z unit high,
  // unless its shape is a roof.
  const std::int64_t lift = zs != 0 || flat_roof ? 32 * zs : 4;
  const std::int64_t z = it.stored.z;
  const std::int64_t px = it.stored.x - 4 * z;
  const std::int64_t py = it.stored.y - 4 * z;
  const std::int64_t cx0 = (px - lift - 32 * xs + 1) >> 5, cx1 = px >> 5;
  const std::int64_t cy0 = (py - lift - 32 * ys + 1) >> 5, cy1 = py >> 5;
  // With no size and no lift, px 31 gives cx0 1 and cx1 0; without this test the empty loops would
  // report such an item as covered.
  if (cx0 > cx1 || cy0 > cy1 || roofs.empty()) return false;
  for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
    if (!column_covered(roofs, static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy0),
                        static_cast<std::int32_t>(cy1), it.stored.z)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void build_roof_map(RoofMap& roofs, const WorldData& data, const World& w,
                    std::optional<std::int32_t> cut_away, bool show_hidden) {
  roofs.clear();
  for (const Item& it : w.items()) {
    if (is_roof(data, it, cut_away, show_hidden)) {
      mark_roof(roofs, it.stored, data.info(it.stored.shape));
    }
  }
}

RoofPart roof_part(const Item& it) {
  return {it.stored.x, it.stored.y, it.stored.z, it.stored.shape, it.holder.kind,
          it.removed,  it.off_map,  it.covers,   it.roof,         it.cut_visible};
}

void build_roof_map(RoofMap& roofs, std::vector<RoofPart>& parts, const WorldData& data,
                    const World& w, std::optional<std::int32_t> cut_away, bool show_hidden) {
  build_roof_map(roofs, data, w, cut_away, show_hidden);
  parts.resize(w.items().size());
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = roof_part(w.items()[i]);
}

bool roof_map_shape(const WorldData& data, std::uint32_t shape) {
  return (data.info(shape).flags & shapeflag::kRoofMap) != 0;
}

bool left_out(const Item& it, std::optional<std::int32_t> cut_away, bool show_hidden) {
  if (it.roof && !show_hidden) return true;
  // With a cut-away at 40 an item at z 40 stays and one at 41 goes.
  return cut_away && it.stored.z > *cut_away && !it.cut_visible;
}

bool is_covered(std::vector<std::uint8_t>& memo, const RoofMap& roofs, const WorldData& data,
                const World& w, std::uint32_t index) {
  // Growing keeps the answers already made. A byte does not notice a rebuilt map or a moved item,
  // so it must be set back to kUnknown for a new answer.
  if (index >= memo.size()) memo.resize(std::size_t{index} + 1, covered::kUnknown);
  if (memo[index] == covered::kUnknown) {
    memo[index] = covered_now(roofs, data, w.item(index)) ? covered::kCovered : covered::kOpen;
  }
  return memo[index] == covered::kCovered;
}

bool column_covered(const RoofMap& roofs, std::int32_t cx, std::int32_t cy0, std::int32_t cy1,
                    std::int32_t z) {
  for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
    const std::int32_t* roof = roofs.find({cx, static_cast<std::int32_t>(cy)});
    // An equal height does not cover, so a roof is never hidden by the cells it marked itself.
    if (roof == nullptr || *roof <= z) return false;
  }
  return true;
}

}  // namespace painter
