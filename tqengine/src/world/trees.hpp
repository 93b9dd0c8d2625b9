#pragma once
// Carrying the contents of items out of one World and rebuilding them in
// another, and the walk over a World's items that the save stores.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "tqengine/src/world/world.hpp"

// One carried item: its number and its parent's number in the World it came
// from (keys that tie records together; rebuilt items get new numbers).
struct ItemTreeRecord {
  ItemNumber number = 0;
  ItemNumber parent = 0;
  StoredItem item;

  bool operator==(const ItemTreeRecord&) const = default;
};
using ItemTree = std::vector<ItemTreeRecord>;

// Parent number -> record indices of the live contained items, in record order.
using ContentsMap = std::map<ItemNumber, std::vector<std::uint32_t>>;

namespace world {

// Records and removes everything inside the item; the item itself stays.
ItemTree take_item_tree(World& w, ItemNumber item);
// What a rebuild could not make, every item number being taken: how many
// records, and the first of them with the root it lay under.
struct Unmade {
  std::uint64_t records = 0;
  const ItemTreeRecord* first = nullptr;
  ItemNumber root = 0;
};
// Creates the records anew under the given roots of this World, each under a
// fresh number; records whose parent is never reached are dropped. Once the
// number space is full, the records it would still have made are counted.
Unmade restore_item_tree(World& w, const WorldData& data, std::span<const ItemTreeRecord> records,
                         std::span<const ItemNumber> roots);
// Creates carried records inside the root, each under a fresh number, in
// record order; a record whose parent was not created before it is skipped.
void recreate_tree(World& w, const WorldData& data, ItemNumber root,
                   std::span<const ItemTreeRecord> records);

ContentsMap contents_index(std::span<const Item> items);
// Appends the contained-form records of everything inside the record, depth
// first, when it is a container.
void walk_contents(const World& w, const ContentsMap& index, std::uint32_t record,
                   std::uint32_t depth, Bytes& out);
// Which top-level records (by index) a save takes; empty takes them all.
using SaveFilter = std::function<bool(std::uint32_t)>;
// The map records of the World's live non-fixed items with their contents,
// of those the filter keeps. The game's save leaves out the blocks the
// object cache carries and the trees only the cache can hold.
Bytes save_records(const World& w, const SaveFilter& keep = {});
// The contained-form records of one container's contents.
Bytes save_tree_of(const World& w, ItemNumber item);

}  // namespace world
