#include "tqengine/src/persist/nonfixed.hpp"

#include <fmt/format.h>

#include <set>

#include "tqdata/src/objcache.hpp"
#include "tqengine/src/persist/blocks.hpp"
#include "tqengine/src/world/trees.hpp"

namespace persist {

namespace {

std::optional<std::uint16_t> item_block(const StoredItem& s) { return map::block_of(s.x, s.y); }

// The range checks of a top-level item's records, and the refusal of what
// they cannot carry: an item held by something other than a container, and
// with it everything below it. `check_holders` is false where the
// surroundings pass has already answered for what only the cache can carry.
void check_records(const World& w, ItemNumber top, bool check_holders, Refusals& refusals) {
  const StoredItem& s = world::find(w, top)->stored;
  if (const auto why = out_of_range(s, RecordForm::kWorld)) refusals.add(top, s, *why);
  std::set<ItemNumber> carried{top};
  for (const auto& [n, holder] : tree_below(w, top)) {
    if (!carried.contains(holder)) continue;  // below an item the records cannot hold
    const StoredItem& c = world::find(w, n)->stored;
    if (world::find(w, holder)->family != family::kContainer) {
      if (check_holders)
        refusals.add(n, c,
                     fmt::format("held by item {}, which is not a container, on map {}: "
                                 "only the object cache carries such contents",
                                 holder, w.map()));
      continue;
    }
    if (const auto why = out_of_range(c, RecordForm::kContained)) refusals.add(n, c, *why);
    carried.insert(n);
  }
}

// Whether anything in the tree is held by an item other than a container.
bool holds_under_plain(const World& w, ItemNumber top) {
  for (const auto& [n, holder] : tree_below(w, top)) {
    if (world::find(w, holder)->family != family::kContainer) return true;
  }
  return false;
}

// The range checks of a tree that goes elsewhere whole.
void check_loose(const World& w, ItemNumber top, Refusals& refusals) {
  const StoredItem& s = world::find(w, top)->stored;
  if (const auto why = out_of_range(s, RecordForm::kWorld)) refusals.add(top, s, *why);
  for (const auto& [n, holder] : tree_below(w, top)) {
    const StoredItem& c = world::find(w, n)->stored;
    if (const auto why = out_of_range(c, RecordForm::kContained)) refusals.add(n, c, *why);
  }
}

}  // namespace

Bytes nonfixed_records(const World& w, const std::bitset<4096>& cached, bool grid_checked,
                       Refusals& refusals, std::vector<ItemNumber>* loose) {
  return world::save_records(w, [&](std::uint32_t i) {
    const ItemNumber top = w.numbers()[i];
    if (loose != nullptr && holds_under_plain(w, top)) {
      check_loose(w, top, refusals);
      loose->push_back(top);
      return false;
    }
    const auto block = item_block(w.item(i).stored);
    if (block && cached.test(*block)) return false;
    check_records(w, top, !(grid_checked && block), refusals);
    return true;
  });
}

}  // namespace persist
