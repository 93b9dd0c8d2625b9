/*
 * Picks out the roof nearest to an item and uses it to tell whether two items have a roof between
 * them. A cell query over the item's footprint yields the candidate roofs, a distance key ranks
 * them, and the winner's bottom z is the answer. The separation test runs that search once, from
 * the lower of the two outermost containers.
 */
#include "tqengine/src/world/roofs.hpp"

#include <algorithm>
#include <utility>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/search.hpp"

namespace collision {

namespace {

std::pair<std::int64_t, std::int32_t> roof_key(const Item& roof, std::int32_t top) {
  // With top 20, bottoms 15 and 10 both clamp to distance 0, so the second member decides and 10
  // wins.
  return {std::max<std::int64_t>(std::int64_t{roof.stored.z} - top, 0), roof.stored.z};
}

}  // namespace

bool is_roof_over(const Item& it, const WorldBox& item_box) {
  const std::int64_t height = std::int64_t{item_box.z1} - item_box.z0;
  return is_live(it) && it.roof && foot_overlaps(it, item_box) && it.z1 > item_box.z0 &&
         it.stored.z < height + kRoofReach;
}

bool nearest_roof(const Item& a, const Item& b, std::int32_t top) {
  return roof_key(a, top) < roof_key(b, top);
}

std::optional<std::int32_t> roof_above(const World& w, ItemNumber item) {
  const Item* it = world::find(w, item);
  if (!it) return std::nullopt;
  const WorldBox b = it->box();
  const Item* nearest = nullptr;
  search::CellQuery(w, search::footprint_of(b), [&](std::uint32_t, const Item& roof) {
    return is_roof_over(roof, b);
  }).each([&](std::uint32_t i) {
    const Item& roof = w.item(i);
    if (!nearest || nearest_roof(roof, *nearest, b.z1)) nearest = &roof;
    return true;
  });
  if (!nearest) return std::nullopt;
  return nearest->stored.z;
}

bool no_roof_between(const World& w, ItemNumber a, ItemNumber b) {
  const Item* outer_a = world::find(w, world::outermost_container(w, a));
  const Item* outer_b = world::find(w, world::outermost_container(w, b));
  if (!outer_a || !outer_b) return true;
  const std::int32_t za = outer_a->stored.z, zb = outer_b->stored.z;
  const ItemNumber lower = world::outermost_container(w, za <= zb ? a : b);
  const auto roof = roof_above(w, lower);
  // A roof level with the higher item separates: heights 0 and 40 with a roof at 40 give false.
  return !roof || *roof > std::max(za, zb);
}

}  // namespace collision
