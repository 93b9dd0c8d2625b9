#include "tqengine/src/world/contents_index.hpp"

const std::set<std::uint32_t>& ContentsIndex::of(ItemNumber container) const {
  static const std::set<std::uint32_t> kEmpty;
  const auto found = lists_.find(container);
  return found == lists_.end() ? kEmpty : found->second;
}

void ContentsIndex::link(ItemNumber container, std::uint32_t index) {
  lists_[container].insert(index);
}

void ContentsIndex::unlink(ItemNumber container, std::uint32_t index) {
  const auto found = lists_.find(container);
  if (found != lists_.end()) found->second.erase(index);
}
