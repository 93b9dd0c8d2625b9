#include "tqengine/src/world/holders.hpp"

#include <algorithm>

#include "tqengine/src/world/contents.hpp"

namespace world {

namespace {

template <class Continues>
ItemNumber walk_up(const World& w, ItemNumber item, Continues continues) {
  ItemNumber at = item;
  for (int step = 0; step < kMaxChainSteps; ++step) {
    const Item* found = find(w, at);
    if (!found || !continues(found->holder.kind)) break;
    at = found->holder.parent;
  }
  return at;
}

}  // namespace

ItemHolder holder_of(const World& w, ItemNumber item) {
  const Item* found = find(w, item);
  return found ? found->holder : ItemHolder{};
}

ItemNumber root_holder(const World& w, ItemNumber item) {
  return walk_up(w, item, [](std::uint16_t kind) { return kind != holder::kWorld; });
}

ItemNumber outermost_container(const World& w, ItemNumber item) {
  return walk_up(w, item, [](std::uint16_t kind) { return kind == holder::kContainer; });
}

bool is_off_map(const World& w, ItemNumber item) {
  const Item* found = find(w, item);
  return found && found->off_map;
}

void place_in_world(World& w, const WorldData& data, ItemNumber item, std::int32_t x,
                    std::int32_t y, std::int32_t z) {
  const auto index = index_of(w, item);
  if (!index) return;
  Item& it = w.items[*index];
  StoredItem s = it.stored;
  s.x = x;
  s.y = y;
  s.z = z;
  s.flags = static_cast<std::uint16_t>(s.flags & ~(itemflag::kWorn | itemflag::kContained));
  if (it.holder.kind != holder::kWorld || it.off_map) renew_sequence(w, *index);
  set_holder(w, *index, {holder::kWorld, it.holder.parent});
  w.items[*index].off_map = 0;
  replace_record(w, data, *index, s);
  std::erase(w.ethereal, item);
}

void set_off_map(World& w, ItemNumber item, bool hide) {
  const auto index = index_of(w, item);
  if (!index) {
    if (!hide) std::erase(w.ethereal, item);
    return;
  }
  Item& it = w.items[*index];
  if (it.off_map && !hide) renew_sequence(w, *index);
  if (!hide) std::erase(w.ethereal, item);
  it.off_map = hide ? 1 : 0;
  mark_changed(w, *index);
}

std::optional<ItemNumber> create_item(World& w, const WorldData& data, StoredItem s,
                                      ItemNumber container) {
  s.flags = static_cast<std::uint16_t>(s.flags | itemflag::kContained);
  const auto n = take_free_number(w);
  if (!n) return std::nullopt;
  Item item = make_item(data, s);
  item.holder = {holder::kContainer, container};
  item.off_map = 1;
  const auto index = static_cast<std::uint32_t>(w.items.size());
  w.items.push_back(item);
  w.numbers.push_back(*n);
  w.changed_flags.push_back(0);
  w.number_map.set(*n, index);
  w.contents.link(container, index);
  mark_changed(w, index);
  return n;
}

void destroy_item(World& w, const WorldData& data, ItemNumber item) {
  if (const Item* found = find(w, item)) {
    const ItemHolder held = found->holder;
    const StoredItem at = found->stored;
    for (ItemNumber child : contents::children(w, item)) {
      if (held.kind != holder::kWorld) {
        contents::put_into_random(w, data, child, held.parent);
      } else {
        place_in_world(w, data, child, at.x, at.y, at.z);
      }
    }
  }
  remove_item(w, item);
}

}  // namespace world
