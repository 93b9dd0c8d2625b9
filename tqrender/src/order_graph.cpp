#include "tqrender/src/order_graph.hpp"

#include <algorithm>

#include "tqrender/src/draw_order.hpp"

namespace order_graph {

namespace {

void grow(OrderGraph& g, std::size_t count) {
  if (g.holds.size() >= count) return;
  g.holds.resize(count, 0);
  g.entries.resize(count);
  flat_lists::grow(g.before, count);
  g.position.resize(count, OrderGraph::kNowhere);
  g.seen.resize(count, 0);
}

const SortEntry& entry_of(OrderGraph& g, const WorldData& data, const World& w,
                          std::uint32_t index) {
  if ((g.holds[index] & OrderGraph::kEntry) == 0) {
    g.entries[index] = painter::sort_entry(data, w, index);
    g.holds[index] |= OrderGraph::kEntry;
  }
  return g.entries[index];
}

// A fresh mark for one walk over the buckets: an item filed under several
// of them is met once.
std::uint32_t next_walk(OrderGraph& g) {
  if (++g.walk == 0) {
    std::fill(g.seen.begin(), g.seen.end(), 0);
    g.walk = 1;
  }
  return g.walk;
}

// Calls f(j) for every item other than `index` whose rectangle overlaps
// `r`, from the painter's buckets, except those already met in this walk
// (an item filed under several buckets, or met under another rectangle).
template <class F>
void each_overlapping(Painter& p, std::size_t count, std::uint32_t index, const ScreenRect& r,
                      std::uint32_t walk, F&& f) {
  OrderGraph& g = p.graph;
  painter::each_square(r, painter::kBucketSize, [&](const GridKey& key) {
    const auto found = p.buckets.find(key);
    if (found == p.buckets.end()) return;
    for (const std::uint32_t j : found->second) {
      if (j == index || j >= count || g.seen[j] == walk) continue;
      if (!painter::overlaps(p.rects[j], r)) continue;
      g.seen[j] = walk;
      f(j);
    }
  });
}

std::size_t item_count(const Painter& p, const World& w) {
  return std::min(p.rects.size(), w.items().size());
}

void work_out_before(Painter& p, const WorldData& data, const World& w, std::uint32_t index) {
  OrderGraph& g = p.graph;
  const SortEntry e = entry_of(g, data, w, index);
  // Gathered aside first: the search's list of positions is free until the walk.
  std::vector<std::uint32_t>& before = p.scratch.behind;
  before.clear();
  const std::uint32_t walk = next_walk(g);
  each_overlapping(p, item_count(p, w), index, p.rects[index], walk, [&](std::uint32_t j) {
    if (painter::draws_before(entry_of(g, data, w, j), e)) before.push_back(j);
  });
  flat_lists::assign(g.before, index, before);
  g.holds[index] |= OrderGraph::kBefore;
}

// Mends the lists after the item's rectangle went from `old` to its current
// one or its record changed. A neighbour's entry may still be stale here
// when it too waits in the notes; its own list is dropped when its note is
// taken, and that is the only list its entry was read for.
void mend(Painter& p, const WorldData& data, const World& w, std::size_t count, std::uint32_t index,
          const ScreenRect& old) {
  OrderGraph& g = p.graph;
  g.holds[index] = 0;
  if (index >= count) return;
  const ScreenRect& now = p.rects[index];
  const auto retest = [&](std::uint32_t j) {
    if ((g.holds[j] & OrderGraph::kBefore) == 0) return;
    flat_lists::erase(g.before, j, index);
    if (painter::overlaps(now, p.rects[j]) &&
        painter::draws_before(entry_of(g, data, w, index), entry_of(g, data, w, j))) {
      flat_lists::push(g.before, j, index);
    }
  };
  // Both rectangles share one walk, so an item under both is tested once.
  const std::uint32_t walk = next_walk(g);
  for (const ScreenRect& r : {old, now}) each_overlapping(p, count, index, r, walk, retest);
}

// The kept view has not seen the changes noted since it last looked; the
// search takes them from the list, so they are handed on.
void pass_on_to_view(OrderGraph& g) {
  KeptView& v = g.view;
  if (v.valid) {
    for (std::size_t c = v.noted; c < g.changed.size(); ++c) v.missed.push_back(g.changed[c].index);
    if (v.missed.size() > g.holds.size()) v.valid = false;
  }
  v.noted = 0;
}

}  // namespace

void order(Painter& p, const WorldData& data, const World& w,
           const std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& order) {
  OrderGraph& g = p.graph;
  const std::size_t count = item_count(p, w);
  grow(g, std::max<std::size_t>(count, 1));
  pass_on_to_view(g);
  for (const OrderGraph::Change& c : g.changed) {
    grow(g, std::size_t{c.index} + 1);
    mend(p, data, w, count, c.index, c.old);
  }
  g.changed.clear();
  flat_lists::pack_if_sparse(g.before);
  const auto n = static_cast<std::uint32_t>(items.size());
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t i = items[k];
    if (i >= count) continue;  // no rectangle: drawn where it starts
    g.position[i] = k;
    if ((g.holds[i] & OrderGraph::kBefore) == 0) work_out_before(p, data, w, i);
  }
  PaintScratch& s = p.scratch;
  const auto collect = [&](std::uint32_t pos) {
    s.behind.clear();
    const std::uint32_t i = items[pos];
    if (i >= count) return;
    for (const std::uint32_t j : flat_lists::items(g.before, i)) {
      const std::uint32_t q = g.position[j];
      if (q != OrderGraph::kNowhere && s.state[q] == 0) s.behind.push_back(q);
    }
    std::sort(s.behind.begin(), s.behind.end());
  };
  painter::depth_first(s, n, collect, s.positions);
  for (const std::uint32_t i : items) {
    if (i < count) g.position[i] = OrderGraph::kNowhere;
  }
  order.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) order[k] = items[s.positions[k]];
}

}  // namespace order_graph
