#pragma once
// The Avatar's map cut into 512-unit blocks as the object cache holds them.
// The cache holds a block whole or not at all: a block it holds replaces, on
// a load, that block's FIXED.DAT and NONFIXED.DAT items; a block it leaves
// out comes back from those files.
//
// A load keeps a cached item that matches a fixed item of its block (same
// position, shape and frame, the frame not counted for shapes that animate)
// as that fixed item, with the fixed item's record and the cached item's
// contents; every other cached item becomes a non-fixed item, in the order
// the block's chain lists it. A plan writes the items a load keeps as fixed
// first, in an order that pairs twins with their own contents, and the
// others after them in record order: the second save of a loaded game then
// finds the same items in the same order.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

// One top-level item to write, with its record as written.
struct BlockItem {
  ItemNumber number = 0;
  StoredItem stored;
};

struct BlockPlan {
  std::uint16_t block = 0;  // (x >> 9) * 64 + (y >> 9)
  std::vector<BlockItem> items;
  std::size_t slots = 0;  // the items and everything they hold
  // Items held by something that is not a container: neither map file can
  // carry them, so they come back only from the cache.
  std::uint64_t cache_only = 0;
  // The load gives back from the cache what the World holds here.
  bool faithful = true;
  // An item the cache cannot hold at all, named.
  std::optional<std::string> uncacheable;
};

// Everything inside a top-level item, holders before what they hold:
// (item, its holder), depth first, in record order.
std::vector<std::pair<ItemNumber, ItemNumber>> tree_below(const World& w, ItemNumber top);

// The blocks of the World that hold top-level items or fixed records, the
// Avatar's block (ax, ay) and those nearest it first.
std::vector<BlockPlan> plan_blocks(const GameData& data, const World& w, std::int32_t ax,
                                   std::int32_t ay);

}  // namespace persist
