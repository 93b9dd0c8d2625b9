/*
 * Finds the items in the diamond of blocks around the Avatar and brings each item's fast_area mark
 * into line with it. A view size becomes half sizes in blocks, a rectangle search gathers
 * candidates, and in_area makes the exact choice. update_fast_area stores the half sizes before it
 * collects members, because the exact test reads them back from the World.
 */
#include "tqengine/src/world/fastarea.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <memory>

#include "tqengine/src/world/search.hpp"

namespace world {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The records inside the area, in record order.
std::vector<std::uint32_t> members(const World& w, FastAreaSize reach) {
  std::vector<std::uint32_t> kept;
  const Item* avatar = find(w, kAvatar);
  if (!avatar) return kept;
  const FastAreaSize stored{w.fast_half_sum, w.fast_half_diff};
  // Half the sum of both reaches bounds the diamond along either axis, and one block more covers
  // the Avatar's position within its own block. The base sizes 7 and 3 give 5 * 512 + 512 = 3072.
  const std::int64_t r = ((reach.sum + reach.diff) / 2) * 512 + 512;
  const std::int32_t ax = avatar->stored.x, ay = avatar->stored.y;
  const std::int64_t x = ax, y = ay;
  for (const ItemNumber n : search::items_in_rect(w, {x - r, x + r, y - r, y + r})) {
    const auto index = index_of(w, n);
    if (!index) continue;
    const StoredItem& s = w.item(*index).stored;
    if (in_area(s.x, s.y, ax, ay, stored)) kept.push_back(*index);
  }
  return kept;
}

}  // namespace

std::int32_t extra_blocks(float pixels, float base, float per_block) {
  // Any started step counts as a whole block: a height of 480 gives 280 * 0.5 * 0.015625 = 2.1875,
  // so 3.
  const float blocks = std::ceil(std::max(pixels - base, 0.0f) * 0.5f * per_block);
  // NaN passes through the max above, and converting it or a value past the 32-bit range to an
  // integer would be undefined.
  if (std::isnan(blocks)) return 0;
  if (blocks >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(blocks);
}

FastAreaSize fast_area_size(ViewSize view) {
  // A view of absurd size saturates the extra blocks; the base is added in
  // 64 bits, so nothing wraps.
  const FastAreaSize base;
  return {base.sum + extra_blocks(view.height, 200.0f, 0.015625f),
          base.diff + extra_blocks(view.width, 320.0f, 0.0078125f)};
}

bool in_area(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, FastAreaSize size) {
  // The shift rounds down for negative coordinates too, so -1 lies in block -1, not 0.
  const std::int64_t bx = x >> 9, by = y >> 9, ax = cx >> 9, ay = cy >> 9;
  const std::int64_t s = std::llabs(bx + by - ax - ay);
  const std::int64_t d = std::llabs(bx - by - ax + ay);
  // With sizes 7 and 3, a block offset of (5, 2) gives s = 7 and d = 3, a corner, and is out; (4,
  // 3) gives 7 and 1 and is in.
  return s <= size.sum && d <= size.diff && !(s == size.sum && d == size.diff);
}

FastAreaChange update_fast_area(World& w, ViewSize view) {
  const FastAreaSize reach = fast_area_size(view);
  if (find(w, kAvatar)) {
    // The stored half sizes are clamped to their 32 bits.
    w.fast_half_sum = static_cast<std::int32_t>(std::min(reach.sum, kInt32Max));
    w.fast_half_diff = static_cast<std::int32_t>(std::min(reach.diff, kInt32Max));
  }
  FastAreaChange change;
  auto kept_numbers = std::make_unique<std::bitset<65536>>();
  // Without an Avatar this list is empty, so the second loop clears every mark.
  for (const std::uint32_t i : members(w, reach)) {
    kept_numbers->set(w.numbers()[i]);
    if (w.item(i).fast_area) continue;
    set_fast_area(w, i, true);
    change.entered.push_back(w.numbers()[i]);
  }
  const std::vector<Item>& items = w.items();
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    // Goes over all records, since an item that left may now be far outside the searched
    // rectangle.
    if (!item.fast_area || kept_numbers->test(w.numbers()[i])) continue;
    set_fast_area(w, i, false);
    if (!item.removed) change.left.push_back(w.numbers()[i]);
  }
  return change;
}

}  // namespace world
