#include "tqengine/src/persist/surroundings.hpp"

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/persist/cache.hpp"
#include "tqengine/src/world/trees.hpp"

namespace persist {

namespace {

constexpr std::uint16_t kGlobMemberFlags = 0x2082;
constexpr std::int32_t kGridSide = 64;

using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t>;

Key key_of(const StoredItem& s) { return {s.x, s.y, s.z, s.shape, s.frame}; }

// How many items of each key the globs of the map's FIXED.DAT entry add.
std::map<Key, std::int64_t> glob_counts(const GameData& data, std::uint16_t map_number) {
  std::map<Key, std::int64_t> counts;
  const auto expanded = map::items_of_map(data, map_number);
  if (!expanded) return counts;
  for (const StoredItem& s : *expanded) ++counts[key_of(s)];
  const auto entry = flex::entry(data.fixed, map_number);
  if (!entry) return counts;
  const auto plain = map::items_from_bytes(*entry, {}, data.shape_info);
  if (!plain) return counts;
  for (const StoredItem& s : *plain) {
    const auto found = counts.find(key_of(s));
    if (found != counts.end() && found->second > 0) --found->second;
  }
  return counts;
}

std::int32_t square(std::int32_t v) { return v >> 9; }
bool on_grid(std::int32_t cx, std::int32_t cy) {
  return cx >= 0 && cx < kGridSide && cy >= 0 && cy < kGridSide;
}

class Surroundings {
 public:
  Surroundings(const GameData& data, const World& w, MutableByteView cache,
               std::set<std::uint16_t> taken)
      : data_(data), w_(w), cache_(cache), taken_(std::move(taken)) {
    refill();
    const Item* avatar = world::find(w, kAvatar);
    ax_ = square(avatar->stored.x);
    ay_ = square(avatar->stored.y);
  }

  std::uint64_t run(MutableByteView side) {
    store_fixed();
    store_nonfixed();
    store_contents();
    chain_npcs();
    (void)map::init_grid(side, w_.map(), ax_, ay_, grid_);
    return unplaced_;
  }

 private:
  bool near_avatar(std::int32_t cx, std::int32_t cy) const {
    return std::abs(std::int64_t{cx} + cy - (std::int64_t{ax_} + ay_)) <= 7 &&
           std::abs(std::int64_t{cx} - cy - (std::int64_t{ax_} - ay_)) <= 3;
  }

  void refill() {
    free_.clear();
    next_free_ = 0;
    for (const std::uint16_t slot : free_slots(cache_)) {
      if (!taken_.contains(slot)) free_.push_back(slot);
    }
  }
  std::optional<std::uint16_t> take_slot() {
    if (next_free_ >= free_.size()) return std::nullopt;
    taken_.insert(free_[next_free_]);
    return free_[next_free_++];
  }

  // Writes a top-level item in world form at the head of its square's chain;
  // false when it found no slot.
  bool chain_item(StoredItem s, Bytes contents) {
    const std::int32_t cx = square(s.x), cy = square(s.y);
    // Shape 0 marks a free slot: such an item cannot be held in the cache.
    if (!on_grid(cx, cy) || s.shape == 0) return true;
    const auto slot = take_slot();
    if (!slot) {
      unplaced_ += 1 + contents.size() / map::kRecordSize;
      return false;
    }
    const std::size_t head = static_cast<std::size_t>(cx * kGridSide + cy);
    s.npc = 0;
    s.link = 0;
    // Appended at the chain's tail: a load meets the square's items in the
    // order they were written, so saving a loaded game again changes nothing.
    (void)map::store_item(cache_, *slot, s, 0);
    if (grid_[head] == 0) {
      grid_[head] = *slot;
    } else {
      (void)map::set_link(cache_, tail_[head], *slot);
    }
    tail_[head] = *slot;
    if (!contents.empty()) pending_.push_back({*slot, std::move(contents)});
    return true;
  }

  void store_fixed() {
    auto counts = glob_counts(data_, w_.map());
    for (std::uint32_t i = 0; i < w_.items().size(); ++i) {
      const Item& it = w_.item(i);
      // A fixed item that was since put into a container or picked up is
      // saved with its holder; in world form it would come back twice.
      if (it.holder_class != holderclass::kFixed || it.removed || it.holder.kind != holder::kWorld)
        continue;
      StoredItem s = it.stored;
      const auto count = counts.find(key_of(s));
      if (count != counts.end() && count->second > 0) {
        --count->second;
        if (!near_avatar(square(s.x), square(s.y))) continue;
        s.flags = kGlobMemberFlags;
      } else {
        s.flags |= map::kFastAreaFlag;
      }
      chain_item(s, world::save_tree_of(w_, w_.numbers()[i]));
    }
  }

  void store_nonfixed() {
    for (MapItem& m : map::group_records(world::save_records(w_), data_.shape_info)) {
      m.item.flags |= map::kFastAreaFlag;
      chain_item(m.item, std::move(m.contents));
    }
  }

  void store_contents() {
    refill();
    for (const auto& [container, records] : pending_) {
      const std::vector<NestedItem> nested = map::parse_contained(records);
      std::vector<std::uint16_t> holders{container};
      for (std::size_t k = 0; k < nested.size(); ++k) {
        holders.resize(std::min<std::size_t>(holders.size(), nested[k].depth));
        if (holders.empty()) break;
        if (nested[k].item.shape == 0) continue;
        const auto slot = take_slot();
        if (!slot) {
          unplaced_ += nested.size() - k;
          break;
        }
        StoredItem s = nested[k].item;
        s.flags |= map::kContainedFlag;
        (void)map::store_contained_item(cache_, *slot, holders.back(), s);
        if (s.shape < data_.shape_info.size() &&
            data_.shape_info[s.shape].family == family::kContainer)
          holders.push_back(*slot);
      }
    }
  }

  void chain_npcs() {
    for (std::uint32_t i = 0; i < w_.items().size(); ++i) {
      const Item& it = w_.item(i);
      if (it.holder_class != holderclass::kNpc || it.removed || it.off_map) continue;
      const std::uint16_t n = it.stored.npc;
      const std::int32_t cx = square(it.stored.x), cy = square(it.stored.y);
      if (n == 0 || n >= map::kNpcSlots || !on_grid(cx, cy)) continue;
      const std::size_t head = static_cast<std::size_t>(cx * kGridSide + cy);
      (void)map::set_link(cache_, n, grid_[head]);
      grid_[head] = n;
    }
  }

  const GameData& data_;
  const World& w_;
  MutableByteView cache_;
  std::set<std::uint16_t> taken_;
  std::vector<std::uint16_t> free_;
  std::size_t next_free_ = 0;
  std::array<std::uint16_t, map::kBlocks> grid_{};
  std::array<std::uint16_t, map::kBlocks> tail_{};
  std::vector<std::pair<std::uint16_t, Bytes>> pending_;
  std::int32_t ax_ = 0;
  std::int32_t ay_ = 0;
  std::uint64_t unplaced_ = 0;
};

}  // namespace

std::uint64_t store_surroundings(const GameData& data, const World& w, MutableByteView cache,
                                 MutableByteView side, std::set<std::uint16_t> taken) {
  if (!world::index_of(w, kAvatar)) return 0;
  return Surroundings(data, w, cache, std::move(taken)).run(side);
}

}  // namespace persist
