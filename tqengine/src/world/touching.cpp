#include "tqengine/src/world/touching.hpp"

#include "tqengine/src/world/order.hpp"

namespace collision {

bool overlaps_or_supports(std::uint32_t index, const Item& it, std::uint32_t queried,
                          const WorldBox& item_box) {
  return index != queried && is_live(it) && !it.egg && foot_overlaps(it, item_box) &&
         (box_overlaps(it, item_box) || it.z1 == item_box.z0);
}

std::vector<ItemNumber> touching_items(const World& w, ItemNumber item) {
  const auto own = world::index_of(w, item);
  if (!own) return {};
  const Item& it = w.items[*own];
  if (it.off_map || it.holder.kind != holder::kWorld) return {};
  const WorldBox b = it.box();
  std::vector<std::uint32_t> found =
      search::CellQuery(w, {b.x0, b.x1, b.y0, b.y1}, [&](std::uint32_t i, const Item& other) {
        return overlaps_or_supports(i, other, *own, b);
      }).collect();
  search::unique_ascending(found);
  return search::numbers_of(w, found);
}

std::vector<Settling> settle_list(const World& w, const std::vector<ItemNumber>& items) {
  std::vector<Settling> out;
  for (const ItemNumber n : items) {
    const Item* it = world::find(w, n);
    if (!it || it->off_map) continue;
    out.push_back({it->stored.x, it->stored.y, it->stored.z, n, touching_items(w, n)});
  }
  return out;
}

}  // namespace collision

namespace search {

bool in_square_awake(const Item& it, const WorldRect& r) {
  return r.x_lo <= it.stored.x && it.stored.x <= r.x_hi && r.y_lo <= it.stored.y &&
         it.stored.y <= r.y_hi && !(it.fast_area == 0 && it.from_glob == 1);
}

bool is_stacked_with(std::uint32_t index, const Item& it, std::uint32_t queried, const WorldBox& b,
                     bool on_top, bool below) {
  return index != queried && collision::foot_overlaps(it, b) &&
         ((on_top && it.stored.z == b.z1) || (below && it.z1 == b.z0));
}

}  // namespace search
