/*
 * Changes where items are held by pairing each change of holder or off-map byte with the upkeep
 * that goes with it: draw sequence, flags and the ethereal list. Destroying an item relies on the
 * placing code here to lay its contents on the ground.
 */
#include "tqengine/src/world/holders.hpp"

#include <algorithm>

#include "tqengine/src/world/contents.hpp"

namespace world {

namespace {

// What an item put into the world costs a script, in quarters of a plain
// instruction: its record and cells changed cost dozens of instructions
// whatever the map holds.
constexpr std::uint64_t kPlaceWork = 32;

}  // namespace

void place_in_world(World& w, const WorldData& data, ItemNumber item, std::int32_t x,
                    std::int32_t y, std::int32_t z) {
  const auto index = index_of(w, item);
  if (!index) return;
  w.walked += kPlaceWork;
  const Item& it = w.item(*index);
  StoredItem s = it.stored;
  s.x = x;
  s.y = y;
  s.z = z;
  s.flags = static_cast<std::uint16_t>(s.flags & ~(itemflag::kWorn | itemflag::kContained));
  // Reads the old holder and off-map byte, so it must precede the two calls that set them. An item
  // already lying on the map keeps its sequence.
  if (it.holder.kind != holder::kWorld || it.off_map) renew_sequence(w, *index);
  set_holder(w, *index, {holder::kWorld, it.holder.parent});
  set_off_map_byte(w, *index, false);
  replace_record(w, data, *index, s);
  w.ethereal.erase(item);
}

void set_off_map(World& w, ItemNumber item, bool hide) {
  const auto index = index_of(w, item);
  if (!index) {
    if (!hide) w.ethereal.erase(item);
    return;
  }
  // Only a hidden item that reappears gets a new sequence; showing a visible one leaves its order
  // alone.
  if (w.item(*index).off_map && !hide) renew_sequence(w, *index);
  if (!hide) w.ethereal.erase(item);
  set_off_map_byte(w, *index, hide);
  mark_changed(w, *index);
}

std::optional<ItemNumber> create_item(World& w, const WorldData& data, StoredItem s,
                                      ItemNumber container) {
  s.flags = static_cast<std::uint16_t>(s.flags | itemflag::kContained);
  const auto n = take_free_number(w);
  if (!n) return std::nullopt;
  insert_contained(w, data, s, *n, container);
  return n;
}

void destroy_item(World& w, const WorldData& data, ItemNumber item) {
  if (const Item* found = find(w, item)) {
    // Copied before the children move, so each goes by the same holder and position.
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
  // Comes last, since the children are looked up through the item's number.
  remove_item(w, item);
}

}  // namespace world
