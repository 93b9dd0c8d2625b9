#pragma once
// The live items directly inside each container, by container number, in
// record order. The World keeps it in step with every holder change so that
// listing a container's contents never scans the whole item list. A
// container may hold nearly every item of the map, so an item goes in or out
// of its list without moving the rest.

#include <cstdint>
#include <set>
#include <unordered_map>

#include "tqengine/src/world/item.hpp"

class ContentsIndex {
 public:
  // Record indices of the items inside the container, ascending.
  const std::set<std::uint32_t>& of(ItemNumber container) const;
  void link(ItemNumber container, std::uint32_t index);
  void unlink(ItemNumber container, std::uint32_t index);

 private:
  // Only looked up by key, never walked, so its order cannot be seen.
  std::unordered_map<ItemNumber, std::set<std::uint32_t>> lists_;
};
