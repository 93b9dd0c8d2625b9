/*
 * Lists the direct contents of a container from the World's index, and moves items into containers
 * by rewriting holder, off-map state and stored record through the world functions. Random
 * placement builds on the plain move and then marks the moved tree if it ended up with the Avatar.
 * Item numbers without a record are skipped silently.
 */
#include "tqengine/src/world/contents.hpp"

#include <algorithm>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/walk.hpp"

namespace contents {

std::vector<ItemNumber> children(const World& w, ItemNumber container) {
  std::vector<ItemNumber> out;
  const auto& list = w.contents().of(container);
  // Charged for the full list, including entries the test below leaves out.
  w.walked += world::kContentsWork * list.size();
  for (std::uint32_t index : list) {
    const Item& item = w.item(index);
    if (!item.removed && item.holder.kind == holder::kContainer &&
        item.holder.parent == container) {
      out.push_back(w.numbers()[index]);
    }
  }
  return out;
}

bool is_container(const World& w, ItemNumber item) {
  const Item* found = world::find(w, item);
  return found && found->family == family::kContainer;
}

void put_into(World& w, const WorldData& data, ItemNumber item, ItemNumber container,
              std::int32_t x, std::int32_t y) {
  const auto index = world::index_of(w, item);
  if (!index) return;
  // Edits are made on a copy, which only takes effect when replace_record receives it below.
  StoredItem s = w.item(*index).stored;
  s.x = x;
  s.y = y;
  s.z = 0;
  s.flags = static_cast<std::uint16_t>((s.flags & ~itemflag::kWorn) | itemflag::kContained);
  world::set_holder(w, *index, {holder::kContainer, container});
  world::set_off_map_byte(w, *index, true);
  world::replace_record(w, data, *index, s);
  w.ethereal.erase(item);
}

void put_into_random(World& w, const WorldData& data, ItemNumber item, ItemNumber container) {
  // Two separate statements fix the order of the draws, which an argument list would leave open.
  // Draws of 125 and 83 give x 5 and y 3.
  const std::uint32_t s1 = w.rng.next();
  const std::uint32_t s2 = w.rng.next();
  put_into(w, data, item, container, static_cast<std::int32_t>(s1 % 60),
           static_cast<std::int32_t>(s2 % 40));
  // Asked only after the move, since the answer depends on the new holder.
  if (world::outermost_container(w, item) == kAvatar) mark_tree(w, data, item);
}

void mark_tree(World& w, const WorldData& data, ItemNumber item) {
  auto mark = [&](std::uint32_t index) {
    StoredItem s = w.item(index).stored;
    s.flags = static_cast<std::uint16_t>(s.flags | itemflag::kOwned);
    world::replace_record(w, data, index, s);
  };
  const auto index = world::index_of(w, item);
  if (!index) return;
  mark(*index);
  // Marking changes no holder, so the walk's view of the contents holds.
  std::vector<std::uint32_t> inside;
  // Indices are gathered first and marked afterwards, so no record is replaced while the walk is
  // running.
  world::walk_inside(w, item, [&](std::uint32_t i, std::uint32_t) {
    inside.push_back(i);
    return true;
  });
  for (std::uint32_t i : inside) mark(i);
}

}  // namespace contents
