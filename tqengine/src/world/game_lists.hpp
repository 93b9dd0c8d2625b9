#pragma once
// Small list helpers of the game: the processes waiting on an item's path,
// trimming a number-keyed map to a list, and the number lists of the side
// file's text.

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "tqengine/src/world/item.hpp"

namespace path {

// The waiting pid of each follower whose actor is the item, in list order.
// Followers are any records with `actor` and `pid` fields.
template <class Followers>
std::vector<std::uint16_t> waiting_pids(const Followers& followers, ItemNumber item) {
  std::vector<std::uint16_t> out;
  for (const auto& f : followers) {
    if (f.actor == item) out.push_back(f.pid);
  }
  return out;
}

}  // namespace path

namespace game {

// Drops (and frees) the entries whose number is not in the list.
template <class Value>
void retain_in_list(std::map<ItemNumber, Value>& entries, std::span<const ItemNumber> list) {
  std::vector<ItemNumber> kept(list.begin(), list.end());
  std::sort(kept.begin(), kept.end());
  std::erase_if(entries, [&](const auto& entry) {
    return !std::binary_search(kept.begin(), kept.end(), entry.first);
  });
}

}  // namespace game

namespace persist {

// The words of the text (split at Unicode white space) that read as unsigned
// 32-bit decimal numbers with an optional leading "+", in word order; other
// words are skipped.
std::vector<std::uint32_t> numbers_in_text(std::string_view text);

}  // namespace persist
