#include "tqengine/src/world/trees.hpp"

#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/queries.hpp"
#include "tqengine/src/world/walk.hpp"

namespace world {

namespace {

void append(Bytes& out, const ItemRecord& record) {
  out.insert(out.end(), record.begin(), record.end());
}

// The contained-form records of everything inside a container, depth first,
// through the contents index the World keeps: one container's records cost
// a walk of what it holds, not an index of the whole World.
void append_contents(const World& w, std::uint32_t record, Bytes& out) {
  if (w.item(record).family != family::kContainer) return;
  walk_inside(w, w.numbers()[record], [&](std::uint32_t index, std::uint32_t depth) {
    const Item& item = w.item(index);
    append(out, map::pack_contained_record(item.stored, depth));
    return item.family == family::kContainer;
  });
}

// A live non-fixed item on the map that the save does not leave out.
bool saved_at_top(const World& w, std::uint32_t record) {
  const Item& item = w.item(record);
  return item.holder_class == holderclass::kNonFixed && !item.removed && !item.off_map &&
         !left_out_of_save(w, w.numbers()[record]);
}

}  // namespace

ItemTree take_item_tree(World& w, ItemNumber item) {
  ItemTree tree;
  std::vector<ItemNumber> stack{item};
  // Every pass removes what it records, so the walk ends even on a loop of
  // holders; the item itself is never taken.
  while (!stack.empty()) {
    const ItemNumber parent = stack.back();
    stack.pop_back();
    for (ItemNumber child : contents::children(w, parent)) {
      const Item* found = find(w, child);
      if (!found || child == item) continue;
      tree.push_back({child, parent, found->stored});
      stack.push_back(child);
      remove_item(w, child);
    }
  }
  return tree;
}

Unmade restore_item_tree(World& w, const WorldData& data, std::span<const ItemTreeRecord> records,
                         std::span<const ItemNumber> roots) {
  // The records under each parent number, in list order: the same visits as
  // scanning every record for each popped parent, without the square cost.
  std::map<ItemNumber, std::vector<std::size_t>> by_parent;
  for (std::size_t i = 0; i < records.size(); ++i) by_parent[records[i].parent].push_back(i);

  Unmade unmade;
  // Each record's root, and the number it was made under (0 once the number
  // space is full and it is only counted).
  std::map<ItemNumber, std::pair<ItemNumber, ItemNumber>> made;
  for (ItemNumber root : roots) made[root] = {root, root};
  std::vector<ItemNumber> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    const ItemNumber p = stack.back();
    stack.pop_back();
    const auto under = by_parent.find(p);
    if (under == by_parent.end()) continue;
    const auto [root, parent] = made.at(p);
    for (std::size_t i : under->second) {
      const ItemTreeRecord& r = records[i];
      if (made.contains(r.number)) continue;
      const auto n = unmade.records == 0 ? create_item(w, data, r.item, parent) : std::nullopt;
      if (!n && unmade.records++ == 0) {
        unmade.first = &r;
        unmade.root = root;
      }
      made[r.number] = {root, n.value_or(0)};
      stack.push_back(r.number);
    }
  }
  return unmade;
}

void recreate_tree(World& w, const WorldData& data, ItemNumber root,
                   std::span<const ItemTreeRecord> records) {
  std::map<ItemNumber, ItemNumber> made{{root, root}};
  for (const ItemTreeRecord& r : records) {
    const auto parent = made.find(r.parent);
    if (parent == made.end()) continue;
    const auto n = create_item(w, data, r.item, parent->second);
    if (!n) return;  // every number is taken: nothing more can be made
    made[r.number] = *n;
  }
}

ContentsMap contents_index(std::span<const Item> items) {
  ContentsMap index;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.holder.kind == holder::kContainer && !item.removed)
      index[item.holder.parent].push_back(i);
  }
  return index;
}

void walk_contents(const World& w, const ContentsMap& index, std::uint32_t record,
                   std::uint32_t depth, Bytes& out) {
  struct Entry {
    std::uint32_t index;
    std::uint32_t depth;
  };
  const ItemNumber start = w.numbers()[record];
  std::vector<Entry> stack;
  auto push_contents = [&](std::uint32_t at, std::uint32_t level) {
    if (w.item(at).family != family::kContainer) return;
    const auto found = index.find(w.numbers()[at]);
    if (found == index.end()) return;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
      stack.push_back({*it, level});
  };
  push_contents(record, depth);
  // A loop of holders comes back to the start; the budget ends anything else.
  std::size_t budget = w.items().size();
  while (!stack.empty() && budget > 0) {
    const Entry e = stack.back();
    stack.pop_back();
    if (w.numbers()[e.index] == start) continue;
    --budget;
    append(out, map::pack_contained_record(w.item(e.index).stored, e.depth));
    push_contents(e.index, e.depth + 1);
  }
}

Bytes save_records(const World& w, const SaveFilter& keep) {
  const ContentsMap index = contents_index(w.items());
  Bytes out;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    if (!saved_at_top(w, i) || (keep && !keep(i))) continue;
    append(out, map::pack_item_record(w.item(i).stored));
    walk_contents(w, index, i, 1, out);
  }
  return out;
}

Bytes save_tree_of(const World& w, ItemNumber item) {
  Bytes out;
  if (const auto index = index_of(w, item)) append_contents(w, *index, out);
  return out;
}

}  // namespace world
