/*
 * Filters a World's records, a list of numbers or the fixed-items archive into new lists. The
 * World selections share one scan over the records and differ only in the test they pass to it;
 * the list selections keep the order and the repeats of their input.
 */
#include "tqengine/src/world/queries.hpp"

#include <algorithm>

namespace world {

namespace {

constexpr std::size_t kItemRecordBytes = 16;

// Live, from 256 up, and on the map.
template <class Select>
std::vector<ItemNumber> live_on_map(const World& w, Select select) {
  std::vector<ItemNumber> out;
  // Records and numbers are parallel arrays, so the scan stops at the shorter one.
  const std::size_t count = std::min(w.items().size(), w.numbers().size());
  for (std::size_t i = 0; i < count; ++i) {
    const ItemNumber n = w.numbers()[i];
    const Item& it = w.item(static_cast<std::uint32_t>(i));
    // How the item is held isn't tested, so things inside containers are included unless `select`
    // turns them down.
    if (n >= kFirstItemNumber && !it.removed && !it.off_map && select(n)) out.push_back(n);
  }
  return out;
}

}  // namespace

std::vector<std::uint32_t> maps_with_items(const FlexArchive& fixed) {
  std::vector<std::uint32_t> out;
  for (std::size_t map = 0; map < fixed.count(); ++map) {
    const auto entry = flex::entry(fixed, map);
    // A missing entry or one under 16 bytes, too short for a single record, leaves the map out.
    if (entry && entry->size() >= kItemRecordBytes) out.push_back(static_cast<std::uint32_t>(map));
  }
  return out;
}

std::vector<ItemNumber> live_item_numbers(const World& w) {
  return live_on_map(w, [](ItemNumber) { return true; });
}

// NPC numbers are accepted here; the floor of 256 comes from the scan in unsaved_world_items.
bool left_out_of_save(const World& w, ItemNumber n) {
  const Item* it = find(w, n);
  return it && it->holder_class == holderclass::kNonFixed && it->holder.kind == holder::kWorld &&
         (it->stored.flags & itemflag::kTemporary);
}

std::vector<ItemNumber> unsaved_world_items(const World& w) {
  return live_on_map(w, [&](ItemNumber n) { return left_out_of_save(w, n); });
}

std::vector<ItemNumber> present_except(const World& w, std::span<const ItemNumber> list,
                                       std::span<const ItemNumber> excluded) {
  std::vector<ItemNumber> out;
  for (const ItemNumber n : list) {
    if (std::find(excluded.begin(), excluded.end(), n) == excluded.end() && index_of(w, n))
      out.push_back(n);
  }
  return out;
}

std::vector<ItemNumber> npc_numbers_in(std::span<const ItemNumber> list) {
  std::vector<ItemNumber> out;
  std::copy_if(list.begin(), list.end(), std::back_inserter(out),
               [](ItemNumber n) { return n >= 1 && n < kFirstItemNumber; });
  return out;
}

}  // namespace world
