#include "tqengine/src/persist/surroundings.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/persist/blocks.hpp"
#include "tqengine/src/persist/cache.hpp"

namespace persist {

namespace {

std::int32_t square(std::int32_t v) { return v >> 9; }

// Which blocks the cache holds: first those with items only the cache can
// bring back, then the rest, each nearest the Avatar first, while slots last.
std::vector<bool> choose(const std::vector<BlockPlan>& plans, std::size_t free, Surroundings& out,
                         Refusals& refusals) {
  std::vector<bool> chosen(plans.size(), false);
  for (std::size_t k = 0; k < plans.size(); ++k) {
    const BlockPlan& p = plans[k];
    if (p.cache_only == 0) continue;
    if (p.uncacheable) {
      refusals.add(*p.uncacheable);
    } else if (p.slots <= free) {
      chosen[k] = true;
      free -= p.slots;
    } else {
      out.unplaced += p.cache_only;
    }
  }
  for (std::size_t k = 0; k < plans.size(); ++k) {
    const BlockPlan& p = plans[k];
    if (p.cache_only > 0 || !p.faithful || p.slots > free) continue;
    chosen[k] = true;
    free -= p.slots;
  }
  return chosen;
}

class Writer {
 public:
  Writer(const World& w, MutableByteView cache, const std::set<std::uint16_t>& taken)
      : w_(w), cache_(cache) {
    for (const std::uint16_t slot : free_slots(cache)) {
      if (!taken.contains(slot)) free_.push_back(slot);
    }
  }
  std::size_t free_count() const { return free_.size(); }

  // Appends at the chain's tail: a load meets the block's items in the
  // order they were written.
  void chain_item(std::uint16_t block, const BlockItem& item) {
    const std::uint16_t slot = take();
    (void)map::store_item(cache_, slot, item.stored, 0);
    if (grid_[block] == 0) {
      grid_[block] = slot;
    } else {
      (void)map::set_link(cache_, tail_[block], slot);
    }
    tail_[block] = slot;
    pending_.push_back({slot, item.number});
  }

  void store_contents() {
    for (const auto& [top_slot, top] : pending_) {
      std::map<ItemNumber, std::uint16_t> slots{{top, top_slot}};
      for (const auto& [n, holder] : tree_below(w_, top)) {
        StoredItem s = world::find(w_, n)->stored;
        s.flags |= map::kContainedFlag;
        const std::uint16_t slot = take();
        (void)map::store_contained_item(cache_, slot, slots.at(holder), s);
        slots[n] = slot;
      }
    }
  }

  // NPCs head the chains of the blocks they stand on, unless the block is
  // left out: a head would make the load take it as cached. Those whose
  // slots the NPC free list takes end the chains instead. They are
  // chained by number, not in record order: a load lists a map's NPCs by
  // number, so an NPC that came onto the map later would otherwise change
  // the chain that the loaded game saves.
  void chain_npcs(const std::vector<std::uint16_t>& left_out) {
    std::map<std::uint16_t, std::uint16_t> blocks;  // NPC -> its block
    for (std::uint32_t i = 0; i < w_.items().size(); ++i) {
      const Item& it = w_.item(i);
      if (it.holder_class != holderclass::kNpc || it.removed || it.off_map) continue;
      const std::uint16_t n = it.stored.npc;
      const auto found = map::block_of(it.stored.x, it.stored.y);
      if (n == 0 || n >= map::kNpcSlots || !found) continue;
      if (std::binary_search(left_out.begin(), left_out.end(), *found)) continue;
      blocks.emplace(n, *found);
    }
    for (const auto& [n, block] : blocks) {
      if (map::on_npc_free_list(cache_, n)) continue;
      if (grid_[block] == 0) tail_[block] = n;
      (void)map::set_link(cache_, n, grid_[block]);
      grid_[block] = n;
    }
    // The NPC free list rewrites these NPCs' links when the save ends: at a
    // chain's end that cuts nothing off.
    for (const auto& [n, block] : blocks) {
      if (!map::on_npc_free_list(cache_, n)) continue;
      (void)map::set_link(cache_, n, 0);
      if (grid_[block] == 0) {
        grid_[block] = n;
      } else {
        (void)map::set_link(cache_, tail_[block], n);
      }
      tail_[block] = n;
    }
  }

  const std::array<std::uint16_t, map::kBlocks>& grid() const { return grid_; }

 private:
  // choose() has checked that every chosen block finds its slots.
  std::uint16_t take() { return free_[next_++]; }

  const World& w_;
  MutableByteView cache_;
  std::vector<std::uint16_t> free_;
  std::size_t next_ = 0;
  std::array<std::uint16_t, map::kBlocks> grid_{};
  std::array<std::uint16_t, map::kBlocks> tail_{};
  std::vector<std::pair<std::uint16_t, ItemNumber>> pending_;
};

// Marks the cached blocks that hold no item, so that the load still takes
// them as cached and drops the fixed items the player took from them.
void mark_empty_blocks(MutableByteView side, const Surroundings& out) {
  for (std::size_t h = 0; h < map::kBlocks; ++h) {
    if (out.cached.test(h)) bytes::store_u16(side.data() + map::kIndexMarks + 2 * h, 1);
  }
}

}  // namespace

Surroundings store_surroundings(const GameData& data, const World& w, MutableByteView cache,
                                MutableByteView side, const std::set<std::uint16_t>& taken,
                                Refusals& refusals) {
  Surroundings out;
  const Item* avatar = world::find(w, kAvatar);
  if (avatar == nullptr) return out;
  const std::int32_t ax = square(avatar->stored.x), ay = square(avatar->stored.y);
  const std::vector<BlockPlan> plans = plan_blocks(data, w, ax, ay);
  const bool whole = cache.size() >= map::kCacheSize && side.size() >= map::kIndexGridEnd;
  Writer writer(w, cache, taken);
  const std::vector<bool> chosen = choose(plans, whole ? writer.free_count() : 0, out, refusals);
  std::size_t written = 0;
  for (std::size_t k = 0; k < plans.size(); ++k) {
    if (!chosen[k]) continue;
    out.cached.set(plans[k].block);
    written += plans[k].items.size();
  }
  // Without a cached item the load reads no block from the cache at all.
  if (written == 0) out.cached.reset();
  for (const BlockPlan& p : plans) {
    if (!out.cached.test(p.block)) out.left_out.push_back(p.block);
  }
  std::sort(out.left_out.begin(), out.left_out.end());
  if (!whole) {
    map::clear_grid(side);
    return out;
  }
  for (std::size_t k = 0; k < plans.size(); ++k) {
    if (!out.cached.test(plans[k].block)) continue;
    for (const BlockItem& item : plans[k].items) writer.chain_item(plans[k].block, item);
  }
  writer.store_contents();
  writer.chain_npcs(out.left_out);
  (void)map::init_grid(side, w.map(), ax, ay, writer.grid());
  mark_empty_blocks(side, out);
  return out;
}

std::vector<std::uint16_t> blocks_with_items(const GameData& data, const World& w) {
  std::vector<std::uint16_t> blocks;
  for (const BlockPlan& p : plan_blocks(data, w, 0, 0)) blocks.push_back(p.block);
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

}  // namespace persist
