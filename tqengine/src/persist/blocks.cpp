/*
 * Works out, block by block, which top-level items the object cache should hold and in what order,
 * by predicting how a load would match them against the map's fixed records. Planner first counts
 * the fixed records, as stored and as expanded from globs, then sorts the World's items into
 * blocks, and finally settles each block on its own. Those counts must be complete before items
 * are gathered, since gathering uses them up to tell glob members from other fixed items. Each
 * plan also says whether a load would restore the same state, and names the first item found that
 * the cache can't take.
 */
#include "tqengine/src/persist/blocks.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/persist/limits.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/queries.hpp"

namespace persist {

namespace {

// Replaces the flags of a glob member in the written record, whatever flags the World's item has.
constexpr std::uint16_t kGlobMemberFlags = 0x2082;
constexpr std::int64_t kAnimated = -1;

// Position, shape and frame; FrameKey's frame is kAnimated for a shape that
// animates, as the load matches them.
using ExactKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::uint32_t, std::int64_t>;
using FrameKey = ExactKey;

ExactKey exact_key(const StoredItem& s) { return {s.x, s.y, s.z, s.shape, s.frame}; }

std::optional<std::uint16_t> block_of(const StoredItem& s) { return map::block_of(s.x, s.y); }

// Leaves out position, shape and frame, because the records compared already share a key.
bool same_fields(const StoredItem& a, const StoredItem& b) {
  return std::tie(a.flags, a.quality, a.npc_array, a.map_array, a.link) ==
         std::tie(b.flags, b.quality, b.npc_array, b.map_array, b.link);
}

// A World's top-level item that a cached block would hold.
struct Candidate {
  std::uint32_t index = 0;
  BlockItem item;
  FrameKey key;
  bool fixed = false;
  bool glob_member = false;
  // False only for a glob member outside the fast area that holds nothing, and plan may still turn
  // it back to true for the sake of a twin.
  bool written = true;
};

class Planner {
 public:
  Planner(const GameData& data, const World& w, std::int32_t ax, std::int32_t ay)
      : data_(data), w_(w), ax_(ax), ay_(ay) {}

  std::vector<BlockPlan> run() {
    read_fixed();
    gather();
    std::vector<BlockPlan> plans;
    for (auto& [block, candidates] : by_block_) plans.push_back(plan(block, candidates));
    // Equal distances are settled by block number, so the order of the plans is the same on every
    // run.
    std::sort(plans.begin(), plans.end(), [&](const BlockPlan& a, const BlockPlan& b) {
      return std::pair(distance(a.block), a.block) < std::pair(distance(b.block), b.block);
    });
    return plans;
  }

 private:
  // Whether a shape animates is looked up once per shape and remembered, which is why the cache is
  // mutable in a const method.
  FrameKey frame_key(const StoredItem& s) const {
    const auto [at, added] = animates_.try_emplace(s.shape, false);
    if (added) at->second = gamedata::shape_animates(data_, s.shape);
    return {s.x, s.y, s.z, s.shape, at->second ? kAnimated : std::int64_t{s.frame}};
  }
  // Squared distance in blocks, enough for sorting. With a grid side of 64, block 130 is (2, 2),
  // and from an Avatar at (3, 1) it gives 1 + 1 = 2.
  std::int64_t distance(std::uint16_t block) const {
    const std::int64_t dx = block / map::kGridSide - ax_, dy = block % map::kGridSide - ay_;
    return dx * dx + dy * dy;
  }
  bool in_fast_area(const StoredItem& s) const {
    return map::in_fast_bounds(ax_, ay_, s.x >> 9, s.y >> 9);
  }

  // The map's FIXED.DAT records as stored and with their globs expanded.
  void read_fixed() {
    const ByteView entry = flex::entry(data_.fixed, w_.map()).value_or(ByteView{});
    for (const StoredItem& s : map::strip_contents(map::group_records(entry, data_.shape_info))) {
      ++stored_[frame_key(s)];
      stored_records_[frame_key(s)].push_back(s);
      // Stored records count down and expanded ones count up, so what is left above zero is what
      // the globs add: one stored and three expanded leave 2. A record that expansion removes
      // leaves a negative count, so users of the map test for more than zero.
      --glob_exact_[exact_key(s)];
    }
    const auto expanded = map::items_of_map(data_, w_.map());
    if (!expanded) return;
    for (const StoredItem& s : *expanded) {
      ++expanded_[frame_key(s)];
      ++glob_exact_[exact_key(s)];
      // Creates the block's entry even if no item is left in it. An emptied block then still gets
      // a plan, without which its fixed items would come back from the map files.
      if (const auto b = block_of(s)) by_block_[*b];
    }
  }

  // Fixed items count even when off the map, whereas a non-fixed one must be on it and not be left
  // out of saves.
  bool is_candidate(std::uint32_t i) const {
    const Item& it = w_.item(i);
    if (it.removed || it.holder.kind != holder::kWorld) return false;
    if (it.holder_class == holderclass::kFixed) return true;
    return it.holder_class == holderclass::kNonFixed && it.off_map == 0 &&
           !world::left_out_of_save(w_, w_.numbers()[i]);
  }

  void gather() {
    for (std::uint32_t i = 0; i < w_.items().size(); ++i) {
      if (!is_candidate(i)) continue;
      const Item& it = w_.item(i);
      const auto block = block_of(it.stored);
      if (!block) continue;  // off the grid: the map files carry it
      Candidate c{i,
                  {w_.numbers()[i], it.stored},
                  frame_key(it.stored),
                  it.holder_class == holderclass::kFixed};
      auto glob = glob_exact_.find(exact_key(it.stored));
      c.glob_member = c.fixed && glob != glob_exact_.end() && glob->second > 0;
      if (c.glob_member) {
        // Each item the globs add is claimed once. With a count of 1 and two fixed twins, the
        // first in record order becomes the glob member and the second an ordinary fixed item.
        --glob->second;
        c.item.stored.flags = kGlobMemberFlags;
        c.written = in_fast_area(it.stored) || !contents::children(w_, c.item.number).empty();
      } else {
        c.item.stored.flags |= map::kFastAreaFlag;
      }
      // Only the copy to be written is changed; check_kept later needs the World's own record
      // untouched.
      c.item.stored.npc = 0;
      c.item.stored.link = 0;
      by_block_[*block].push_back(c);
    }
  }

  BlockPlan plan(std::uint16_t block, std::vector<Candidate>& candidates) {
    BlockPlan out;
    out.block = block;
    std::map<FrameKey, std::size_t> written;
    // Adding 0 still creates the key, so the map covers every candidate of the block. If one of
    // three twins is written, the loop below raises the count to 3.
    for (const Candidate& c : candidates) written[c.key] += c.written ? 1 : 0;
    // A glob member left out would take over a twin's place in the load.
    for (Candidate& c : candidates) {
      if (c.written || written[c.key] == 0) continue;
      c.written = true;
      ++written[c.key];
    }
    check_keys(candidates, written, out);
    order(candidates, written, out);
    for (const BlockItem& item : out.items) count_tree(item, out);
    return out;
  }

  std::size_t count_of(const std::map<FrameKey, std::size_t>& m, const FrameKey& k) const {
    const auto found = m.find(k);
    return found == m.end() ? 0 : found->second;
  }
  // Zero when expansion yields no more items of the key than the file stores.
  std::size_t globs_of(const FrameKey& k) const {
    const std::size_t stored = count_of(stored_, k), expanded = count_of(expanded_, k);
    return expanded > stored ? expanded - stored : 0;
  }
  // How many written items of the key the load keeps as fixed items.
  std::size_t kept_fixed(const FrameKey& k, std::size_t n) const {
    // With one stored record, one glob item and n = 3, this is min(3, 1 + 1) = 2, so the third
    // item comes back as non-fixed.
    return std::min(n, globs_of(k) + std::min(count_of(stored_, k), n));
  }

  void check_keys(const std::vector<Candidate>& candidates,
                  const std::map<FrameKey, std::size_t>& written, BlockPlan& out) const {
    for (const Candidate& c : candidates) {
      if (!c.written) continue;
      const std::size_t globs = globs_of(c.key);
      // Glob members matched against stored records hide their vanishing.
      if (globs > 0 && (count_of(stored_, c.key) > 0 || !c.glob_member)) out.faithful = false;
      const std::size_t n = count_of(written, c.key);
      // Applies only when some of the items are kept as fixed and others are not. If none is kept,
      // there is no fixed twin to collide with.
      if (std::get<4>(c.key) == kAnimated && n > kept_fixed(c.key, n) && kept_fixed(c.key, n) > 0) {
        // The load drops an animated item that finds its fixed twins taken.
        out.faithful = false;
        if (!out.uncacheable)
          out.uncacheable = describe(c.item.number, c.item.stored) +
                            ": lies where a fixed item of its shape lies, and a load would drop it";
      }
    }
  }

  void order(const std::vector<Candidate>& candidates,
             const std::map<FrameKey, std::size_t>& written, BlockPlan& out) const {
    std::vector<const Candidate*> chain;
    // Fixed items go in backwards, so when fewer are kept than written, those latest in record
    // order are kept. Non-fixed items follow and get only the places left over.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
      if (it->written && it->fixed) chain.push_back(&*it);
    for (const Candidate& c : candidates)
      if (c.written && !c.fixed) chain.push_back(&c);
    std::map<FrameKey, std::size_t> taken;
    std::vector<const Candidate*> kept, rest;
    std::map<FrameKey, std::vector<const Candidate*>> kept_records;
    for (const Candidate* c : chain) {
      // The running count per key lets the first kept_fixed items of the chain through and sends
      // the others to rest.
      const bool keep = taken[c->key]++ < kept_fixed(c->key, count_of(written, c->key));
      (keep ? kept : rest).push_back(c);
      // Glob members have no stored record of their own to compare with, so only the others are
      // checked.
      if (keep && !c->glob_member) kept_records[c->key].push_back(c);
    }
    for (auto& [key, items] : kept_records) check_kept(key, items, out);
    // Twins of a key pair with the load's fixed items from the last.
    std::sort(kept.begin(), kept.end(), [](const Candidate* a, const Candidate* b) {
      // Descending by key and then by index, the reverse of record order among twins; rest is
      // sorted in ascending record order instead.
      return std::pair(a->key, a->index) > std::pair(b->key, b->index);
    });
    std::sort(rest.begin(), rest.end(),
              [](const Candidate* a, const Candidate* b) { return a->index < b->index; });
    for (const auto* list : {&kept, &rest})
      for (const Candidate* c : *list) out.items.push_back(c->item);
  }

  // A kept item comes back with a FIXED.DAT record of its key: any other
  // change is lost. Of twins the load keeps the last records, and gives the
  // first of them to the item lowest in record order: twins that differ
  // (one of them taken, or never made at the item cap) must line up so.
  void check_kept(const FrameKey& key, std::vector<const Candidate*>& items, BlockPlan& out) const {
    const auto stored = stored_records_.find(key);
    // More kept items than records means some would have no record to come back with.
    if (stored == stored_records_.end() || stored->second.size() < items.size()) {
      out.faithful = false;
      return;
    }
    std::sort(items.begin(), items.end(),
              [](const Candidate* a, const Candidate* b) { return a->index < b->index; });
    // With three records and two items, first is 1: the lower item is compared with record 1 and
    // the other with record 2.
    const std::size_t first = stored->second.size() - items.size();
    for (std::size_t j = 0; j < items.size(); ++j) {
      // Compares the World's record, because the candidate's copy has had its flags, npc and link
      // rewritten.
      if (!same_fields(stored->second[first + j], w_.item(items[j]->index).stored))
        out.faithful = false;
    }
  }

  void note_uncacheable(BlockPlan& out, ItemNumber n, const StoredItem& s, RecordForm form) const {
    const auto why = cache_cannot_hold(s, form);
    if (!why) return;
    out.faithful = false;
    // Only the first reason is kept, while faithful turns false for each such item.
    if (!out.uncacheable) out.uncacheable = describe(n, s) + ": " + *why;
  }

  void count_tree(const BlockItem& item, BlockPlan& out) const {
    note_uncacheable(out, item.number, item.stored, RecordForm::kWorld);
    ++out.slots;
    std::set<ItemNumber> under_plain;  // held, at any depth, by a non-container
    for (const auto& [n, holder] : tree_below(w_, item.number)) {
      // Both lookups find an item: tree_below lists only items that world::find knows, and a
      // holder is either the top or an earlier entry.
      const Item* it = world::find(w_, n);
      const Item* h = world::find(w_, holder);
      note_uncacheable(out, n, it->stored, RecordForm::kContained);
      ++out.slots;
      // The mark passes downwards. For a coin in a bag held by a non-container, the bag is counted
      // for its holder and the coin because the bag is already marked. This relies on holders
      // being listed before their contents.
      if (under_plain.contains(holder) || h->family != family::kContainer) {
        under_plain.insert(n);
        ++out.cache_only;
      }
    }
  }

  const GameData& data_;
  const World& w_;
  std::int32_t ax_, ay_;
  mutable std::map<std::uint32_t, bool> animates_;
  std::map<FrameKey, std::size_t> stored_, expanded_;
  std::map<FrameKey, std::vector<StoredItem>> stored_records_;  // in FIXED.DAT's order
  std::map<ExactKey, std::int64_t> glob_exact_;  // items the globs add, per exact key
  std::map<std::uint16_t, std::vector<Candidate>> by_block_;
};

}  // namespace

std::vector<std::pair<ItemNumber, ItemNumber>> tree_below(const World& w, ItemNumber top) {
  std::vector<std::pair<ItemNumber, ItemNumber>> out;
  std::set<ItemNumber> seen{top};  // a loop of holders is walked once
  std::vector<std::pair<ItemNumber, ItemNumber>> stack;
  const auto push_children = [&](ItemNumber holder) {
    const std::vector<ItemNumber> children = contents::children(w, holder);
    // Children are pushed backwards so that the first is popped first. With children A and B, A
    // and everything inside it come out before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, holder});
  };
  push_children(top);
  while (!stack.empty()) {
    const auto [n, holder] = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second || !world::find(w, n)) continue;
    out.push_back({n, holder});
    push_children(n);
  }
  return out;
}

std::vector<BlockPlan> plan_blocks(const GameData& data, const World& w, std::int32_t ax,
                                   std::int32_t ay) {
  return Planner(data, w, ax, ay).run();
}

}  // namespace persist
