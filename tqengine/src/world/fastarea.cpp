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

std::int64_t block(std::int32_t v) { return v >> 9; }

// Whether the item's block lies in the diamond of half sizes (sum, diff)
// around the Avatar's block, corners excluded.
bool inside(const Item& item, const Item& avatar, std::int64_t sum, std::int64_t diff) {
  const std::int64_t bx = block(item.stored.x), by = block(item.stored.y);
  const std::int64_t ax = block(avatar.stored.x), ay = block(avatar.stored.y);
  const std::int64_t s = std::llabs(bx + by - ax - ay);
  const std::int64_t d = std::llabs(bx - by - ax + ay);
  return s <= sum && d <= diff && !(s == sum && d == diff);
}

// The records inside the area, in record order.
std::vector<std::uint32_t> members(const World& w, std::int64_t h, std::int64_t wd) {
  std::vector<std::uint32_t> kept;
  const Item* avatar = find(w, kAvatar);
  if (!avatar) return kept;
  const std::int64_t sum = w.fast_half_sum, diff = w.fast_half_diff;
  const std::int64_t r = ((h + wd + 10) / 2) * 512 + 512;
  const std::int64_t x = avatar->stored.x, y = avatar->stored.y;
  for (const ItemNumber n : search::items_in_rect(w, {x - r, x + r, y - r, y + r})) {
    const auto index = index_of(w, n);
    if (index && inside(w.item(*index), *avatar, sum, diff)) kept.push_back(*index);
  }
  return kept;
}

}  // namespace

std::int32_t extra_blocks(float pixels, float base, float per_block) {
  const float blocks = std::ceil(std::max(pixels - base, 0.0f) * 0.5f * per_block);
  if (std::isnan(blocks)) return 0;
  if (blocks >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(blocks);
}

FastAreaChange update_fast_area(World& w, ViewSize view) {
  const std::int64_t h = extra_blocks(view.height, 200.0f, 0.015625f);
  const std::int64_t wd = extra_blocks(view.width, 320.0f, 0.0078125f);
  if (find(w, kAvatar)) {
    // A view of absurd size saturates h or w; the margins are added in 64
    // bits and the stored half sizes clamped, so nothing wraps.
    w.fast_half_sum = static_cast<std::int32_t>(std::min(h + 7, kInt32Max));
    w.fast_half_diff = static_cast<std::int32_t>(std::min(wd + 3, kInt32Max));
  }
  FastAreaChange change;
  auto kept_numbers = std::make_unique<std::bitset<65536>>();
  for (const std::uint32_t i : members(w, h, wd)) {
    kept_numbers->set(w.numbers()[i]);
    if (w.item(i).fast_area) continue;
    set_fast_area(w, i, true);
    change.entered.push_back(w.numbers()[i]);
  }
  const std::vector<Item>& items = w.items();
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (!item.fast_area || kept_numbers->test(w.numbers()[i])) continue;
    set_fast_area(w, i, false);
    if (!item.removed) change.left.push_back(w.numbers()[i]);
  }
  return change;
}

}  // namespace world
