/*
 * Answers what an item rests on, by running cell queries over a footprint with a test for each
 * candidate. The height and offset questions share one rule for ground, applied to the item's
 * present box or to a shifted copy. The quarters question builds its own footprint at a given
 * point and has a stricter rule for what bears weight. The World is only read.
 */
#include "tqengine/src/world/ground.hpp"

#include <algorithm>
#include <utility>

#include "tqengine/src/world/search.hpp"

namespace collision {

namespace {

// Midlines of a footprint span lo..hi: parts below the first lie on the low
// side, parts reaching the second on the high side.
struct Midlines {
  std::int64_t low = 0;
  std::int64_t high = 0;
};

// The sum is taken in 64 bits so that two large coordinates cannot overflow. A span 0..32 gives 16
// and 17, while 0..33 gives 17 for both.
Midlines midlines(std::int32_t lo, std::int32_t hi) {
  const std::int64_t sum = std::int64_t{hi} + lo;
  return {(sum + 1) >> 1, (sum + 2) >> 1};
}

}  // namespace

bool is_ground_under(std::uint32_t index, const Item& it, std::uint32_t queried,
                     const WorldBox& item_box) {
  // An item is never its own ground. With its bottom at 40, tops up to 56 pass, and there is no
  // lower limit.
  return index != queried && is_standable(it) && foot_overlaps(it, item_box) &&
         it.z1 <= std::int64_t{item_box.z0} + kStepUp;
}

bool is_ground_at_offset(std::uint32_t index, const Item& it, std::uint32_t queried,
                         const WorldBox& moved) {
  return is_ground_under(index, it, queried, moved);
}

std::optional<std::int32_t> ground_height(const World& w, ItemNumber item) {
  const auto own = world::index_of(w, item);
  if (!own) return std::nullopt;
  const WorldBox b = w.item(*own).box();
  std::optional<std::int32_t> top;
  search::CellQuery(w, search::footprint_of(b), [&](std::uint32_t i, const Item& it) {
    return is_ground_under(i, it, *own, b);
  }).each([&](std::uint32_t i) {
    const std::int32_t z = w.item(i).z1;
    if (!top || z > *top) top = z;
    return true;
  });
  return top;
}

bool ground_at_offset(const World& w, ItemNumber item, std::int32_t dx, std::int32_t dy) {
  const auto own = world::index_of(w, item);
  if (!own) return false;
  WorldBox b = w.item(*own).box();
  // Only x and y move, so the step up is still measured from the item's present bottom.
  b.x0 = world::wrapping_add(b.x0, dx);
  b.x1 = world::wrapping_add(b.x1, dx);
  b.y0 = world::wrapping_add(b.y0, dy);
  b.y1 = world::wrapping_add(b.y1, dy);
  return search::CellQuery(
             w, search::footprint_of(b),
             [&](std::uint32_t i, const Item& it) { return is_ground_at_offset(i, it, *own, b); })
      .any();
}

std::uint8_t support_quarters(const World& w, const WorldData& data, ItemNumber item, WorldPoint p,
                              bool tolerant) {
  // Decided before the lookup, so even an absent item gets every quarter here; higher up it gets
  // none.
  if (p.z <= 0) return quarter::kAll;
  const auto own = world::index_of(w, item);
  if (!own) return 0;
  const StoredItem& s = w.item(*own).stored;
  const ShapeInfo& info = data.info(s.shape);
  std::int32_t xs = info.x_size * 32, ys = info.y_size * 32;
  if (s.flags & itemflag::kMirrored) std::swap(xs, ys);
  const std::int32_t x0 = world::wrapping_add(p.x, -xs), y0 = world::wrapping_add(p.y, -ys);
  const Midlines cx = midlines(x0, p.x), cy = midlines(y0, p.y);
  // For p.z of 40, a tolerant call accepts tops from 31 to 40, a strict one only 40.
  const std::int64_t lo = tolerant ? std::int64_t{p.z} - 9 : p.z;

  std::uint8_t mask = 0;
  bool at_height = false;
  search::CellQuery(w, {x0, p.x, y0, p.y}, [&](std::uint32_t i, const Item& it) {
    return i != *own && is_live(it) && !it.egg && it.solid && it.walkable && lo <= it.z1 &&
           it.z1 <= p.z && it.y0 < p.y && it.x0 < p.x && it.stored.x > x0 && it.stored.y > y0;
  }).each([&](std::uint32_t i) {
    const Item& it = w.item(i);
    // A part may lie on both sides. Across 0..32, one spanning 10..20 is west (10 < 16) and east
    // (20 >= 17).
    const bool west = it.x0 < cx.low, east = it.stored.x >= cx.high;
    const bool north = it.y0 < cy.low, south = it.stored.y >= cy.high;
    if (east && north) mask |= quarter::kNorthEast;
    if (east && south) mask |= quarter::kSouthEast;
    if (west && south) mask |= quarter::kSouthWest;
    if (west && north) mask |= quarter::kNorthWest;
    if (it.z1 == p.z) at_height = true;
    return true;
  });
  // Lower tops found by a tolerant call count only beside one exactly at p.z: tops of 35 alone
  // give 0.
  return at_height ? mask : 0;
}

}  // namespace collision
