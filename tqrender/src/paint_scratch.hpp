#pragma once
// The records the painter's draw-order search reads, and the lists a paint
// fills, which the painter keeps from one paint to the next so that a
// steady frame allocates nothing.

#include <cstdint>
#include <utility>
#include <vector>

#include "tqrender/src/screen_rects.hpp"
#include "tqrender/src/sprite.hpp"

// What the pairwise test reads of one item, computed once a sort.
struct SortEntry {
  // Quarter-unit box: x and y shifted right by 2, z, the box's width, depth
  // and height in those units (a flat item's height 0 or 1).
  std::int32_t qx = 0;
  std::int32_t qy = 0;
  std::int32_t qz = 0;
  std::int32_t qw = 0;
  std::int32_t qd = 0;
  std::int32_t qh = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t top = 0;
  // Screen extents of the box.
  std::int32_t left_x = 0;
  std::int32_t right_x = 0;
  std::int32_t far_x = 0;
  std::int32_t far_top_y = 0;
  std::int32_t near_x = 0;
  std::int32_t near_bottom_y = 0;
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  std::uint8_t flat = 0;
  std::uint8_t big_square = 0;
  // Shape flag bits as the item record copies them.
  std::uint8_t flag13 = 0;
  std::uint8_t flag3 = 0;
  std::uint8_t flag10 = 0;
  std::uint8_t flag8 = 0;
  std::uint8_t flag1 = 0;
  std::uint8_t flag4 = 0;
  std::uint8_t flag11 = 0;
  std::uint8_t animated = 0;

  bool operator==(const SortEntry&) const = default;
};

// One sprite to draw, where and how, in draw order, and what it shows, so
// that the next paint can tell whether it drew the same. The cache holds
// the sprite until the next paint: a handle of the list's own would be
// counted up and down each frame on lines the drawing threads share.
struct PlacedSprite {
  const Sprite* sprite = nullptr;  // only until the paint ends
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int64_t right = 0;   // past its last column
  std::int64_t bottom = 0;  // past its last row
  std::uint32_t item = 0;   // World index
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  bool mirrored = false;
  bool overlay = false;  // the item's actor overlay, drawn after it
  bool remap = false;
  bool animated = false;  // the item is scenery the tick steps
  // Rises along the list where a paint keeps owners (still_layer.hpp).
  std::uint32_t key = 0;
};

// A start-order key of a visible item: z, raised after flat, x + y, index,
// packed into two words that compare as those fields do. The sort of a
// crowded view's keys each frame compared four fields a pair before.
struct StartKey {
  std::uint64_t high = 0;  // z biased by 2^31, raised, the top 31 bits of x + y biased by 2^32
  std::uint64_t low = 0;   // the low 2 bits of the biased x + y, the index

  auto operator<=>(const StartKey&) const = default;
  std::uint32_t index() const { return static_cast<std::uint32_t>(low); }
};

// x + y of two 32-bit coordinates lies in [-2^32, 2^32 - 2]: 33 bits once biased.
inline StartKey start_key(std::int32_t z, bool raised, std::int64_t sum, std::uint32_t index) {
  const std::uint64_t biased_z = static_cast<std::uint32_t>(z) ^ 0x80000000u;
  const auto biased_sum = static_cast<std::uint64_t>(sum + (std::int64_t{1} << 32));
  return {biased_z << 32 | std::uint64_t{raised} << 31 | biased_sum >> 2,
          (biased_sum & 3) << 32 | index};
}

// The working lists of visibility, draw order and paint. Their contents
// mean nothing between calls, except `seen`, which is all zero then.
struct PaintScratch {
  std::vector<std::uint8_t> seen;  // by item index
  std::vector<StartKey> keys;
  std::vector<std::uint32_t> visible;
  std::vector<ScreenRect> rects;  // by list position
  std::vector<SortEntry> entries;
  // The search's 64-pixel squares laid flat over the squares the
  // rectangles span: the positions of square k are
  // cell_items[cell_starts[k] .. cell_starts[k + 1]).
  std::vector<std::uint32_t> cell_starts;
  std::vector<std::uint32_t> cell_fill;
  std::vector<std::uint32_t> cell_items;
  GridLists cells;  // the same as a map, for rectangles too far apart to lay flat
  std::vector<std::uint8_t> state;
  std::vector<std::uint32_t> behind;
  std::vector<std::pair<std::uint32_t, bool>> stack;
  std::vector<std::uint32_t> positions;
  // The kept search's edges between list positions, laid out for one search.
  std::vector<std::uint32_t> adjacent_starts;
  std::vector<std::uint32_t> adjacent;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> trail;
  std::vector<std::uint8_t> how;  // by noted change: how the kept search takes it
  std::vector<SortEntry> fresh;   // by noted change taken by its frame: its entry now
  std::vector<PlacedSprite> placed;
  std::vector<std::uint32_t> changed;
};
