/*
 * Gathers the wake-up items in one pass over the records, and creates runs of items from a single
 * stored record filled in once and added repeatedly. The scan only reads the World, while the run
 * changes it, and items added before a failed add stay on the map.
 */
#include "tqengine/src/world/builders.hpp"

#include <algorithm>

namespace world {

std::vector<ItemNumber> fast_area_shape_scan(const World& w, std::int32_t value,
                                             ItemNumber excluded) {
  constexpr std::int32_t kWakeValue = 7;
  std::vector<ItemNumber> out;
  if (value != kWakeValue) return out;
  // Records and numbers are parallel lists, so the shorter one bounds the index used for both.
  const std::size_t count = std::min(w.items().size(), w.numbers().size());
  for (std::size_t i = 0; i < count; ++i) {
    const Item& record = w.item(static_cast<std::uint32_t>(i));
    if (record.removed || record.off_map) continue;
    const ItemNumber n = w.numbers()[i];
    const Item* it = find(w, n);
    if (it && it->stored.shape == kFastAreaWakeShape && it->fast_area == 1 && n != excluded)
      out.push_back(n);
  }
  return out;
}

std::vector<ItemNumber> add_item_run(World& w, const WorldData& data, std::int64_t first,
                                     std::int64_t last, std::uint32_t frame_rule,
                                     WorldPoint position, const StoredItem& fields,
                                     const RunLayout& layout) {
  std::vector<ItemNumber> out;
  StoredItem s = fields;
  // Wraps at the end of the range rather than overflowing.
  s.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(position.x) +
                                  static_cast<std::uint32_t>(layout.dx));
  s.y = position.y;
  s.z = position.z;
  s.shape = layout.shape;
  const bool numbered = layout.frames_by_position && frame_rule == kFrameByPosition;
  // With first 0 and last 3 under rule 4, frames 1, 2 and 3 are made, all at the same x. When last
  // is not above first, nothing is added.
  for (std::int64_t k = first + 1; k <= last; ++k) {
    s.frame = numbered ? static_cast<std::uint32_t>(k) : frame_rule;
    const auto n = add_item(w, data, s, true);
    if (!n) break;
    out.push_back(*n);
  }
  return out;
}

}  // namespace world
