#include "tqrender/src/order_graph.hpp"

#include <algorithm>

#include "tqrender/src/draw_order.hpp"

namespace order_graph {

using painter::overlaps;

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

bool same_place(const StoredItem& a, const StoredItem& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.shape == b.shape;
}

// Marks both items of a pair whose frames may decide its order.
void note_twins(OrderGraph& g, std::uint32_t a, std::uint32_t b) {
  g.holds[a] |= OrderGraph::kTwin;
  g.holds[b] |= OrderGraph::kTwin;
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
    const SortEntry& other = entry_of(g, data, w, j);
    if (other.x == e.x && other.y == e.y && other.z == e.z && other.shape == e.shape)
      note_twins(g, index, j);
    if (painter::draws_before(other, e)) before.push_back(j);
  });
  flat_lists::assign(g.before, index, before);
  g.holds[index] |= OrderGraph::kBefore;
  const ScreenRect& r = p.rects[index];
  g.listed_x0 = std::min<std::int64_t>(g.listed_x0, r.x);
  g.listed_y0 = std::min<std::int64_t>(g.listed_y0, r.y);
  g.listed_x1 = std::max(g.listed_x1, std::int64_t{r.x} + r.w);
  g.listed_y1 = std::max(g.listed_y1, std::int64_t{r.y} + r.h);
}

bool meets_listed(const OrderGraph& g, const ScreenRect& r) {
  return r.x < g.listed_x1 && g.listed_x0 < std::int64_t{r.x} + r.w && r.y < g.listed_y1 &&
         g.listed_y0 < std::int64_t{r.y} + r.h;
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
  // A list that holds when the notes are all taken belongs to an item whose
  // rectangle lies inside the listed area; one of a neighbour still to be
  // taken is dropped then.
  if (!meets_listed(g, old) && !meets_listed(g, now)) return;
  const StoredItem& moved = w.item(index).stored;
  const auto retest = [&](std::uint32_t j) {
    if (same_place(w.item(j).stored, moved)) note_twins(g, index, j);
    if ((g.holds[j] & OrderGraph::kBefore) == 0) return;
    flat_lists::erase(g.before, j, index);
    if (painter::overlaps(now, p.rects[j]) &&
        painter::draws_before(entry_of(g, data, w, index), entry_of(g, data, w, j))) {
      flat_lists::push(g.before, j, index);
    }
  };
  // Both rectangles share one walk, so an item under both is tested once.
  const std::uint32_t walk = next_walk(g);
  each_overlapping(p, count, index, old, walk, retest);
  // An item that only took another frame keeps its rectangle: one walk.
  if (now != old) each_overlapping(p, count, index, now, walk, retest);
}

// Whether the entries differ in nothing but the frame.
bool only_frame_differs(SortEntry was, const SortEntry& now) {
  was.frame = now.frame;
  return was == now;
}

// The pairwise test reads the frame last, between items at one place of
// one shape, and nowhere else. So an item that kept its rectangle and
// changed in nothing else the test reads keeps its own list, and only its
// pairs with such items are tested again. Its neighbours' entries may be
// stale as in mend; a pair with one still to be taken is tested again then.
// True when an edge came or went.
bool mend_frame(Painter& p, const WorldData& data, const World& w, std::size_t count,
                std::uint32_t index, const SortEntry& now) {
  OrderGraph& g = p.graph;
  g.entries[index] = now;
  const ScreenRect& r = p.rects[index];
  if ((g.holds[index] & OrderGraph::kTwin) == 0 || !meets_listed(g, r)) return false;
  const bool listed = (g.holds[index] & OrderGraph::kBefore) != 0;
  const std::uint32_t walk = next_walk(g);
  bool changed = false;
  // Tests the pair again for j's list: is `from` drawn before j?
  const auto retest = [&](std::uint32_t j, std::uint32_t from, bool before) {
    const std::span<const std::uint32_t> list = flat_lists::items(g.before, j);
    const bool was = std::find(list.begin(), list.end(), from) != list.end();
    if (was == before) return;
    changed = true;
    if (was) flat_lists::erase(g.before, j, from);
    if (before) flat_lists::push(g.before, j, from);
  };
  each_overlapping(p, count, index, r, walk, [&](std::uint32_t j) {
    if (!same_place(w.item(j).stored, w.item(index).stored)) return;
    const SortEntry& e = entry_of(g, data, w, j);
    if ((g.holds[j] & OrderGraph::kBefore) != 0) retest(j, index, painter::draws_before(now, e));
    if (listed) retest(index, j, painter::draws_before(e, now));
  });
  return changed;
}

// Marks each change to be taken: 0 as mend does, 1 by mend_frame, 2 not at
// all (a later change of an item taken by mend_frame, which reads the item
// as it is now). Decided before any change is taken, while every entry held
// is the one of the last search: mend may work out a changed neighbour's
// entry anew before that neighbour's own change is taken.
void sort_changes(Painter& p, const WorldData& data, const World& w, std::size_t count) {
  OrderGraph& g = p.graph;
  std::vector<std::uint8_t>& how = p.scratch.how;
  how.assign(g.changed.size(), 0);
  std::vector<SortEntry>& fresh = p.scratch.fresh;
  fresh.resize(g.changed.size());
  // Each item's first change, in the positions the search has not yet taken.
  for (std::size_t c = 0; c < g.changed.size(); ++c) {
    const std::uint32_t i = g.changed[c].index;
    grow(g, std::size_t{i} + 1);
    if (g.position[i] != OrderGraph::kNowhere) {
      how[c] = how[g.position[i]] == 1 ? 2 : 0;
      continue;
    }
    g.position[i] = static_cast<std::uint32_t>(c);
    // Only the first change says what the item was at the last search.
    if (i >= count || (g.holds[i] & OrderGraph::kEntry) == 0 || g.changed[c].old != p.rects[i])
      continue;
    fresh[c] = painter::sort_entry(data, w, i);
    how[c] = only_frame_differs(g.entries[i], fresh[c]) ? 1 : 0;
  }
  for (const OrderGraph::Change& c : g.changed) g.position[c.index] = OrderGraph::kNowhere;
}

// Asks for the lists of the items a few positions on before they are read:
// the lists lie scattered in the pool by item index, and a view's items are
// scattered over the World's.
void ahead(const OrderGraph& g, const std::vector<std::uint32_t>& items, std::size_t count,
           std::uint32_t k) {
  constexpr std::uint32_t kSlices = 16;
  constexpr std::uint32_t kLists = 8;
  if (k + kSlices < items.size() && items[k + kSlices] < count)
    __builtin_prefetch(&g.before.slices[items[k + kSlices]]);
  if (k + kLists < items.size() && items[k + kLists] < count)
    __builtin_prefetch(g.before.pool.data() + g.before.slices[items[k + kLists]].start);
}

// The positions of the items each position's list names, for the whole
// search: position k's are adjacent[adjacent_starts[k] .. [k + 1]),
// ascending. A list whose positions come out of order is put in their order
// where it names items of the view, so that the next frames find it sorted.
void lay_out_adjacent(Painter& p, const std::vector<std::uint32_t>& items, std::size_t count) {
  OrderGraph& g = p.graph;
  PaintScratch& s = p.scratch;
  const auto n = static_cast<std::uint32_t>(items.size());
  s.adjacent_starts.resize(std::size_t{n} + 1);
  s.adjacent.clear();
  for (std::uint32_t k = 0; k < n; ++k) {
    const auto first = static_cast<std::uint32_t>(s.adjacent.size());
    s.adjacent_starts[k] = first;
    ahead(g, items, count, k);
    const std::uint32_t i = items[k];
    if (i >= count) continue;  // no rectangle: drawn where it starts
    const FlatLists::Slice& slice = g.before.slices[i];
    std::uint32_t* list = g.before.pool.data() + slice.start;
    bool ascending = true;
    for (std::uint32_t t = 0; t < slice.size; ++t) {
      const std::uint32_t q = g.position[list[t]];
      if (q == OrderGraph::kNowhere) continue;
      ascending = ascending && (s.adjacent.size() == first || s.adjacent.back() < q);
      s.adjacent.push_back(q);
    }
    if (ascending) continue;
    std::sort(s.adjacent.begin() + first, s.adjacent.end());
    std::uint32_t next = first;
    for (std::uint32_t t = 0; t < slice.size; ++t) {
      if (g.position[list[t]] != OrderGraph::kNowhere) list[t] = items[s.adjacent[next++]];
    }
  }
  s.adjacent_starts[n] = static_cast<std::uint32_t>(s.adjacent.size());
}

// The depth-first search of painter::depth_first over the laid-out edges,
// in the same order: each position keeps where it is in its edges, so an
// edge is looked at once, where that search pushes every unvisited
// neighbour and looks at it again when it comes off the stack. A neighbour
// visited between the two is passed over by both; one on the stack is
// passed over by both as well.
void search_adjacent(PaintScratch& s, std::uint32_t n, std::vector<std::uint32_t>& order) {
  std::vector<std::uint8_t>& state = s.state;
  state.assign(n, 0);
  order.clear();
  order.reserve(n);
  auto& trail = s.trail;  // (position, its next edge)
  trail.clear();
  for (std::uint32_t start = 0; start < n; ++start) {
    if (state[start] != 0) continue;
    state[start] = 1;
    trail.emplace_back(start, s.adjacent_starts[start]);
    while (!trail.empty()) {
      const std::uint32_t pos = trail.back().first;
      const std::uint32_t end = s.adjacent_starts[pos + 1];
      std::uint32_t next = trail.back().second;
      while (next < end && state[s.adjacent[next]] != 0) ++next;
      if (next == end) {
        state[pos] = 2;
        order.push_back(pos);
        trail.pop_back();
        continue;
      }
      const std::uint32_t q = s.adjacent[next];
      trail.back().second = next + 1;
      state[q] = 1;
      trail.emplace_back(q, s.adjacent_starts[q]);
    }
  }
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

bool take_changes(Painter& p, const WorldData& data, const World& w, const ScreenRect& view) {
  OrderGraph& g = p.graph;
  const std::size_t count = item_count(p, w);
  grow(g, std::max<std::size_t>(count, 1));
  pass_on_to_view(g);
  sort_changes(p, data, w, count);
  bool met = false;
  for (std::size_t c = 0; c < g.changed.size(); ++c) {
    const std::uint32_t i = g.changed[c].index;
    const ScreenRect& old = g.changed[c].old;
    if (p.scratch.how[c] == 0) {
      mend(p, data, w, count, i, old);
      met = met || overlaps(old, view) || (i < count && overlaps(p.rects[i], view));
    }
    if (p.scratch.how[c] == 1 && mend_frame(p, data, w, count, i, p.scratch.fresh[c])) {
      met = met || overlaps(p.rects[i], view);
    }
  }
  g.changed.clear();
  ++p.changes_taken;
  flat_lists::pack_if_sparse(g.before);
  return met;
}

void order(Painter& p, const WorldData& data, const World& w,
           const std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& order) {
  OrderGraph& g = p.graph;
  take_changes(p, data, w, ScreenRect{});
  const std::size_t count = item_count(p, w);
  const auto n = static_cast<std::uint32_t>(items.size());
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t i = items[k];
    if (i >= count) continue;  // no rectangle: drawn where it starts
    g.position[i] = k;
    if ((g.holds[i] & OrderGraph::kBefore) == 0) work_out_before(p, data, w, i);
  }
  lay_out_adjacent(p, items, count);
  PaintScratch& s = p.scratch;
  search_adjacent(s, n, s.positions);
  for (const std::uint32_t i : items) {
    if (i < count) g.position[i] = OrderGraph::kNowhere;
  }
  order.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) order[k] = items[s.positions[k]];
}

}  // namespace order_graph
