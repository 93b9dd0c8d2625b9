/*
 * Files each unfinished slot under several keys at once, so that a query picks one ready map
 * instead of filtering. Removal must name the item and type the slot was added with, or stale
 * entries stay behind. Slots of item 0 are kept out of the owned maps.
 */
#include "tqengine/src/usecode/live_index.hpp"

void LiveIndex::add(std::uint64_t seq, std::uint16_t pid, std::uint16_t item, std::uint16_t type) {
  ++live_;
  by_item_[item].emplace(seq, pid);
  by_pair_[pair_key(item, type)].emplace(seq, pid);
  if (item == 0) return;
  owned_by_type_[type].emplace(seq, pid);
  owned_.emplace(seq, pid);
}

void LiveIndex::remove(std::uint64_t seq, std::uint16_t item, std::uint16_t type) {
  if (live_ > 0) --live_;
  drop(by_item_, item, seq);
  drop(by_pair_, pair_key(item, type), seq);
  if (item == 0) return;
  drop(owned_by_type_, type, seq);
  owned_.erase(seq);
}

void LiveIndex::clear() {
  live_ = 0;
  by_item_.clear();
  by_pair_.clear();
  owned_by_type_.clear();
  owned_.clear();
}

std::size_t LiveIndex::count(std::uint16_t item, std::uint16_t type) const {
  if (item != 0) {
    return type == kAnyType ? size_of(by_item_, item) : size_of(by_pair_, pair_key(item, type));
  }
  if (type == kAnyType) return live_;
  // The by-type map lacks item 0, so the pair map adds it: two slots of a type with items and one
  // with item 0 give 2 + 1 = 3.
  return size_of(owned_by_type_, type) + size_of(by_pair_, pair_key(0, type));
}

// The result points into the index, which must not change while the caller walks it.
const LiveIndex::Members* LiveIndex::owned(std::uint16_t item, std::uint16_t type) const {
  if (item == 0 && type == kAnyType) return &owned_;
  const ByKey& map = item == 0 ? owned_by_type_ : type == kAnyType ? by_item_ : by_pair_;
  const std::uint32_t key = item == 0 ? type : type == kAnyType ? item : pair_key(item, type);
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

std::size_t LiveIndex::size_of(const ByKey& m, std::uint32_t key) {
  const auto it = m.find(key);
  return it == m.end() ? 0 : it->second.size();
}

// A key goes with its last slot, so the maps hold no empty entries.
void LiveIndex::drop(ByKey& m, std::uint32_t key, std::uint64_t seq) {
  const auto it = m.find(key);
  if (it == m.end()) return;
  it->second.erase(seq);
  if (it->second.empty()) m.erase(it);
}
