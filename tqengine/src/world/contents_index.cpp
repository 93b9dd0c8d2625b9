#include "tqengine/src/world/contents_index.hpp"

#include <algorithm>

std::span<const std::uint32_t> ContentsIndex::of(ItemNumber container) const {
  const auto found = lists_.find(container);
  if (found == lists_.end()) return {};
  return found->second;
}

void ContentsIndex::link(ItemNumber container, std::uint32_t index) {
  auto& list = lists_[container];
  // New records have the highest index, so the common case appends.
  if (list.empty() || list.back() < index) {
    list.push_back(index);
    return;
  }
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at == list.end() || *at != index) list.insert(at, index);
}

void ContentsIndex::unlink(ItemNumber container, std::uint32_t index) {
  const auto found = lists_.find(container);
  if (found == lists_.end()) return;
  auto& list = found->second;
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at != list.end() && *at == index) list.erase(at);
}
