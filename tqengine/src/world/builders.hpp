#pragma once
// Lists the game builds from a World for its script requests: the items of
// the fast-area wake-up shape, and runs of items created in a row.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace world {

constexpr std::uint32_t kFastAreaWakeShape = 567;
constexpr std::uint32_t kRunShape = 261;
// The frame rule that numbers the run's frames 1, 2, 3, ...
constexpr std::uint32_t kFrameByPosition = 4;

// With value 7: the live, on-map items of shape 567 in the fast area other
// than `excluded`, in record order. Any other value gives nothing.
std::vector<ItemNumber> fast_area_shape_scan(const World& w, std::int32_t value,
                                             ItemNumber excluded);

// Where a run's items go and what they look like. By default shape 261, 64
// units along x from the position, frames numbered under rule 4; a
// fireball's trail takes its head's shape and place, and its frame for
// every item.
struct RunLayout {
  std::uint32_t shape = kRunShape;
  std::int32_t dx = 64;
  bool frames_by_position = true;  // whether rule 4 numbers the frames
};

// Adds last - first items of the layout's shape on the map, all at the
// position moved along x, with the fields' flags, quality, NPC word, link and
// extra bytes; frame k for the k-th (from first + 1) under rule 4 when the
// layout numbers frames, else the rule itself. The numbers in creation
// order; the run stops early when the item numbers run out.
std::vector<ItemNumber> add_item_run(World& w, const WorldData& data, std::int64_t first,
                                     std::int64_t last, std::uint32_t frame_rule,
                                     WorldPoint position, const StoredItem& fields,
                                     const RunLayout& layout = {});

}  // namespace world
