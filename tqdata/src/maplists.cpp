#include "tqdata/src/maplists.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <compare>
#include <map>
#include <optional>

#include "tqdata/src/objcache.hpp"

namespace map {

namespace {

// A stored frame is never negative, so this marks the shapes that animate.
constexpr std::int64_t kAnimatedFrame = -1;

struct MatchKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t shape = 0;
  std::int64_t frame = 0;  // kAnimatedFrame for a shape that animates

  auto operator<=>(const MatchKey&) const = default;
};

using KeyCounts = std::map<MatchKey, std::int64_t>;

ByteView entry_or_empty(const std::optional<FlexArchive>& archive, std::uint32_t n) {
  if (!archive) return {};
  return flex::entry(*archive, n).value_or(ByteView{});
}

// Contents for one cached root, built from the part of the contained list
// that hangs below it: the serialiser would otherwise sort the whole list
// again for every root of a full cache.
class CachedContents {
 public:
  explicit CachedContents(std::vector<ContainedItem> items) : items_(std::move(items)) {
    for (std::size_t i = 0; i < items_.size(); ++i) children_.emplace(items_[i].parent, i);
  }

  Bytes of(std::uint16_t root) const {
    if (children_.find(root) == children_.end()) return {};
    std::vector<std::size_t> below;
    // One set of seen slots for every call, cleared of what this call marked
    // (every marked slot is in the queue): zeroing 8 KB a container was most
    // of the work of a small tree.
    seen_.set(root);
    std::vector<std::uint16_t> queue{root};
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const auto [first, last] = children_.equal_range(queue[q]);
      for (auto it = first; it != last; ++it) {
        const std::uint16_t slot = items_[it->second].slot;
        if (seen_.test(slot)) continue;
        seen_.set(slot);
        below.push_back(it->second);
        queue.push_back(slot);
      }
    }
    for (const std::uint16_t slot : queue) seen_.reset(slot);
    std::sort(below.begin(), below.end());
    std::vector<ContainedItem> subset;
    subset.reserve(below.size());
    for (std::size_t i : below) subset.push_back(items_[i]);
    return serialise_contents(subset, root);
  }

 private:
  std::vector<ContainedItem> items_;
  std::multimap<std::uint16_t, std::size_t> children_;  // parent -> position, in list order
  mutable std::bitset<65536> seen_;
};

class Reconciler {
 public:
  Reconciler(const GameData& data, const CachedItems& cached)
      : data_(data), cached_(cached), animates_(data.shape_info.size(), kUnknown) {}

  void run(std::uint32_t n, MapItemLists& lists) {
    for (const CachedItem& c : cached_.items) ++counts_a_[key(c.item)];
    drop_vanished_fixed(n, lists.fixed);
    for (const MapItem& item : lists.fixed) {
      if (in_cached_block(item.item)) ++counts_c_[key(item.item)];
    }
    std::erase_if(lists.nonfixed, [&](const MapItem& item) { return in_cached_block(item.item); });
    const CachedContents contents(contained_items(*data_.object_cache));
    place_cached_items(lists.nonfixed, contents);
    for (MapItem& item : lists.fixed) {
      if (!in_cached_block(item.item)) continue;
      auto slots = slots_d_.find(key(item.item));
      if (slots == slots_d_.end() || slots->second.empty()) continue;
      item.contents = contents.of(slots->second.back());
      slots->second.pop_back();
    }
  }

 private:
  MatchKey key(const StoredItem& item) const {
    return {item.x, item.y, item.z, item.shape,
            animates(item.shape) ? kAnimatedFrame : std::int64_t{item.frame}};
  }
  // Asked once per shape: the answer may read the shape's frame headers, and
  // every cached item and every fixed one in a cached block asks it. The
  // answers sit in a table indexed by shape, since this runs tens of
  // thousands of times a map load: a tree lookup cost more than the
  // question itself for most shapes.
  bool animates(std::uint32_t shape) const {
    if (shape >= animates_.size()) return false;  // no shape information: never animates
    std::int8_t& known = animates_[shape];
    if (known == kUnknown) known = gamedata::shape_animates(data_, shape) ? 1 : 0;
    return known == 1;
  }
  bool in_cached_block(const StoredItem& item) const {
    return cached_.block_cached(item.x, item.y);
  }

  // The stored fixed items that the cache no longer has are dropped from
  // the expanded list, the first of several identical ones first.
  void drop_vanished_fixed(std::uint32_t n, std::vector<MapItem>& fixed) {
    const ByteView entry = flex::entry(data_.fixed, n).value_or(ByteView{});
    KeyCounts vanished;
    for (const StoredItem& stored : strip_contents(group_records(entry, data_.shape_info))) {
      if (!in_cached_block(stored)) continue;
      const MatchKey k = key(stored);
      auto found = counts_a_.find(k);
      if (found != counts_a_.end() && found->second > 0) {
        --found->second;
      } else {
        ++vanished[k];
      }
    }
    std::erase_if(fixed, [&](const MapItem& item) {
      if (!in_cached_block(item.item)) return false;
      auto found = vanished.find(key(item.item));
      if (found == vanished.end() || found->second <= 0) return false;
      --found->second;
      return true;
    });
  }

  // Cached items matching a remaining fixed item lend it their contents;
  // the rest become non-fixed items, except animated ones whose fixed
  // counterparts are all taken.
  void place_cached_items(std::vector<MapItem>& nonfixed, const CachedContents& contents) {
    for (const CachedItem& c : cached_.items) {
      const MatchKey k = key(c.item);
      auto found = counts_c_.find(k);
      if (found != counts_c_.end() && found->second > 0) {
        --found->second;
        slots_d_[k].push_back(c.slot);
        continue;
      }
      if (found != counts_c_.end() && k.frame == kAnimatedFrame) continue;
      nonfixed.push_back({c.item, contents.of(c.slot)});
    }
  }

  const GameData& data_;
  const CachedItems& cached_;
  KeyCounts counts_a_;  // cached items per key
  KeyCounts counts_c_;  // remaining fixed items in cached blocks per key
  std::map<MatchKey, std::vector<std::uint16_t>> slots_d_;
  static constexpr std::int8_t kUnknown = -1;
  mutable std::vector<std::int8_t> animates_;  // by shape: kUnknown, 0 or 1
};

std::vector<StoredItem> npcs_of_map(const GameData& data, std::uint32_t n) {
  std::vector<StoredItem> npcs;
  if (!data.object_cache) return npcs;
  const ByteView table = data.npcs ? ByteView(*data.npcs) : ByteView{};
  for (std::size_t slot = 1; slot < kNpcSlots; ++slot) {
    const auto record = npc_record(*data.object_cache, table, slot);
    if (record && record->map == n) npcs.push_back(record->item);
  }
  return npcs;
}

DataError in_map(std::uint32_t n, DataError error) {
  error.message = fmt::format("map {}: {}", n, error.message);
  return error;
}

void put_word(MutableByteView v, std::size_t offset, std::uint16_t value) {
  bytes::store_u16(v.data() + offset, value);
}

// Links the slots into one list ending in 0 and stores its count, head and
// tail in the index.
void store_list(MutableByteView cache, MutableByteView index,
                const std::vector<std::uint16_t>& slots, std::size_t count_at, std::size_t head_at,
                std::size_t tail_at) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::uint16_t next = i + 1 < slots.size() ? slots[i + 1] : 0;
    put_word(cache, kLinkArray + 2 * std::size_t{slots[i]}, next);
  }
  put_word(index, count_at, static_cast<std::uint16_t>(slots.size()));
  put_word(index, head_at, slots.front());
  put_word(index, tail_at, slots.back());
}

}  // namespace

DataResult<std::vector<StoredItem>> items_of_map(const GameData& data, std::uint32_t map_number) {
  const auto entry = flex::entry(data.fixed, map_number);
  if (!entry) return std::vector<StoredItem>{};
  auto items = items_from_bytes(*entry, data.globs, data.shape_info);
  if (!items) return fail(in_map(map_number, std::move(items).error()));
  return items;
}

DataResult<MapItemLists> build_map_items(const GameData& data, std::uint32_t n) {
  MapItemLists lists;
  if (const auto entry = flex::entry(data.fixed, n)) {
    auto fixed = expand_globs(*entry, data.globs, data.shape_info);
    if (!fixed) return fail(in_map(n, std::move(fixed).error()));
    lists.fixed = std::move(*fixed);
  }
  lists.nonfixed = group_records(entry_or_empty(data.nonfixed, n), data.shape_info);
  if (data.object_cache && data.cache_index) {
    const auto cached = cached_items(*data.object_cache, *data.cache_index);
    if (cached && cached->map == n) Reconciler(data, *cached).run(n, lists);
  }
  lists.npcs = npcs_of_map(data, n);
  return lists;
}

bool on_npc_free_list(ByteView cache, std::uint16_t slot) {
  constexpr std::uint16_t kLastNpcSlot = 255;
  if (slot == 0 || slot > kLastNpcSlot || cache.size() < kCacheSize) return false;
  const auto word = [&](std::size_t array) {
    return bytes::load_u16(cache.data() + array + 2 * std::size_t{slot});
  };
  const bool reusable = (word(kFlagsArray) & kReusableFlags) == kReusableFlags;
  return slot == kLastNpcSlot || word(kShapeArray) == 0 || reusable;
}

bool write_free_lists(MutableByteView cache, MutableByteView index) {
  if (cache.size() < kCacheSize || index.size() < kIndexSize) return false;
  std::vector<std::uint16_t> npcs;
  for (std::uint16_t slot = 1; slot < kNpcSlots; ++slot) {
    if (on_npc_free_list(cache, slot)) npcs.push_back(slot);
  }
  std::vector<std::uint16_t> items;
  for (std::uint16_t slot = kNpcSlots; slot < kLastItemSlot; ++slot) {
    if (bytes::load_u16(cache.data() + kShapeArray + 2 * std::size_t{slot}) == 0)
      items.push_back(slot);
  }
  items.push_back(static_cast<std::uint16_t>(kLastItemSlot));
  store_list(cache, index, npcs, kNpcFreeCount, kNpcFreeHead, kNpcFreeTail);
  store_list(cache, index, items, kItemFreeCount, kItemFreeHead, kItemFreeTail);
  return true;
}

void clear_grid(MutableByteView index) {
  if (index.size() < kIndexGridEnd) return;
  std::fill(index.begin() + kIndexHeads, index.begin() + kIndexGridEnd, std::uint8_t{0});
}

}  // namespace map
