#pragma once
// Where each entry of a list stands, by the entry's key, so that whoever
// files into the list finds an entry already there without walking it.
//
// The list itself stays a plain vector that others may empty or fill
// directly (the game drains it by taking it whole). The index therefore
// trusts a position only while the entry there still has the key, and
// starts afresh whenever it finds the list empty: it holds no more keys
// than were filed since the list was last drained.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Key, class Hash = std::hash<Key>>
class ListIndex {
 public:
  // The entry of `list` whose key (read by `key_of`) is `key`, or null.
  template <class Entry, class KeyOf>
  Entry* find(std::vector<Entry>& list, const Key& key, KeyOf key_of) {
    if (list.empty()) {
      forget();
      return nullptr;
    }
    const auto found = at_.find(key);
    if (found == at_.end() || found->second >= list.size()) return nullptr;
    Entry& entry = list[found->second];
    return key_of(entry) == key ? &entry : nullptr;
  }
  // Appends the entry, which has the key, and notes where it stands.
  template <class Entry>
  void append(std::vector<Entry>& list, const Key& key, Entry entry) {
    at_[key] = list.size();
    list.push_back(std::move(entry));
  }
  void forget() {
    if (at_.empty()) return;
    // A table grown by one busy drain is not kept for every later one.
    if (at_.bucket_count() > kKeptBuckets) {
      at_ = {};
    } else {
      at_.clear();
    }
  }

 private:
  static constexpr std::size_t kKeptBuckets = 1024;
  // Only looked up by key, never walked, so its order cannot be seen.
  std::unordered_map<Key, std::size_t, Hash> at_;
};
