#include "tqrender/src/visibility.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace painter {

namespace {

ViewKey key_of(const World& w, const PaintOptions& o) {
  return {o.cut_away ? 1 : 0, o.cut_away.value_or(0), w.generation(),
          static_cast<std::uint8_t>(o.show_hidden ? 1 : 0)};
}

void refresh_roofs(Painter& p, const WorldData& data, const World& w, const PaintOptions& o) {
  const ViewKey key = key_of(w, o);
  if (p.view_key == key) return;
  p.view_key = key;
  build_roof_map(p.roofs, p.roof_parts, data, w, o.cut_away, o.show_hidden);
  p.covered.assign(w.items().size(), covered::kUnknown);
  ++p.roof_map_builds;
}

bool live(const Item& it, ItemNumber n, bool editor) {
  if (it.removed || it.off_map) return false;
  if (editor) return true;
  // The invisible Avatar is still drawn, as a shimmer over what lies behind.
  if (n == kAvatar && (it.stored.flags & itemflag::kNoVolume) != 0) return true;
  return drawable(it);
}

// Calls f for every existing bucket the view touches. A view much wider than
// the filed area (a whole-map export) walks the buckets themselves instead of
// the empty squares; the result is sorted, so the walk's order is not seen.
template <class F>
void each_view_bucket(const GridLists& buckets, const ScreenRect& view, F&& f) {
  const auto [bx0, bx1, by0, by1] = grid_span(view, kBucketSize);
  if (bx1 < bx0 || by1 < by0) return;
  const auto squares =
      static_cast<std::uint64_t>(bx1 - bx0 + 1) * static_cast<std::uint64_t>(by1 - by0 + 1);
  if (squares > 2 * std::uint64_t{buckets.size()} + 1024) {
    for (const auto& [key, list] : buckets) {
      if (key.x >= bx0 && key.x <= bx1 && key.y >= by0 && key.y <= by1) f(list);
    }
    return;
  }
  for (std::int64_t bx = bx0; bx <= bx1; ++bx) {
    for (std::int64_t by = by0; by <= by1; ++by) {
      const auto found =
          buckets.find({static_cast<std::int32_t>(bx), static_cast<std::int32_t>(by)});
      if (found != buckets.end()) f(found->second);
    }
  }
}

StartKey key_of_item(const World& w, std::uint32_t index) {
  const Item& it = w.item(index);
  return start_key(it.stored.z, it.z1 != it.stored.z, std::int64_t{it.stored.x} + it.stored.y,
                   index);
}

void sort_start_order(const World& w, std::vector<StartKey>& keys,
                      std::vector<std::uint32_t>& items) {
  keys.clear();
  for (const std::uint32_t i : items) {
    keys.push_back(key_of_item(w, i));
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t k = 0; k < keys.size(); ++k) items[k] = keys[k].index();
}

// The candidates into `found`; `seen` (by item index) is all zero before
// and after.
void collect_into(const Painter& p, const World& w, const ScreenRect& view,
                  const PaintOptions& options, std::vector<std::uint8_t>& seen,
                  std::vector<std::uint32_t>& found) {
  // Rectangles of another World may name indices this one lacks.
  const std::size_t count = std::min(p.rects.size(), w.items().size());
  if (seen.size() < count) seen.resize(count, 0);
  found.clear();
  // Every index looked at, in `found` or not, is unmarked again below.
  std::vector<std::uint32_t>& looked = found;
  std::size_t kept = 0;
  each_view_bucket(p.buckets, view, [&](const std::vector<std::uint32_t>& list) {
    for (const std::uint32_t i : list) {
      if (i >= count || seen[i]) continue;
      seen[i] = 1;
      looked.push_back(i);
    }
  });
  for (const std::uint32_t i : looked) {
    seen[i] = 0;
    if (in_view(p, w, i, view, options)) looked[kept++] = i;
  }
  found.resize(kept);
}

// Whether the item, looked at anew, is visible in the view.
bool shown(Painter& p, const WorldData& data, const World& w, std::uint32_t index,
           const ScreenRect& view, const PaintOptions& options) {
  if (!in_view(p, w, index, view, options)) return false;
  return options.editor || !is_covered(p.covered, p.roofs, data, w, index);
}

// The rectangle from its edges; none when an edge does not fit.
std::optional<ScreenRect> edges(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                std::int64_t y1) {
  const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  if (!fits(x0) || !fits(y0) || !fits(x1 - x0) || !fits(y1 - y0)) return std::nullopt;
  return ScreenRect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                    static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
}

// The parts of `now` outside `before`: the bands above and below it and the
// sides between them. Every rectangle meeting `now` but not `before` meets
// one of them. None when an edge does not fit.
bool gained_strips(const ScreenRect& before, const ScreenRect& now, std::vector<ScreenRect>& out) {
  out.clear();
  const std::int64_t bx0 = before.x, by0 = before.y;
  const std::int64_t bx1 = bx0 + before.w, by1 = by0 + before.h;
  const std::int64_t nx0 = now.x, ny0 = now.y;
  const std::int64_t nx1 = nx0 + now.w, ny1 = ny0 + now.h;
  const std::int64_t my0 = std::max(ny0, by0), my1 = std::min(ny1, by1);
  const std::optional<ScreenRect> parts[] = {
      ny0 < by0 ? edges(nx0, ny0, nx1, std::min(ny1, by0)) : ScreenRect{},
      ny1 > by1 ? edges(nx0, std::max(ny0, by1), nx1, ny1) : ScreenRect{},
      nx0 < bx0 ? edges(nx0, my0, std::min(nx1, bx0), my1) : ScreenRect{},
      nx1 > bx1 ? edges(std::max(nx0, bx1), my0, nx1, my1) : ScreenRect{},
  };
  for (const std::optional<ScreenRect>& r : parts) {
    if (!r) return false;
    if (r->w > 0 && r->h > 0) out.push_back(*r);
  }
  return true;
}

// Whether the kept view may be mended into `view`: the same World, options
// and roof map, every change since noted, and a view that moved little.
bool mendable(const Painter& p, const ScreenRect& view, const PaintOptions& options) {
  const OrderGraph& g = p.graph;
  const KeptView& k = g.view;
  if (!k.valid || g.holds.empty() || k.options != options || k.rects_world != p.rects_world ||
      k.roof_map_builds != p.roof_map_builds || view.w <= 0 || view.h <= 0) {
    return false;
  }
  if (!overlaps(k.view, view)) return false;
  // A strip wider than a quarter of the view costs about what a walk anew does.
  const std::int64_t moved = std::abs(std::int64_t{view.x} - k.view.x) * view.h +
                             std::abs(std::int64_t{view.y} - k.view.y) * view.w +
                             std::abs(std::int64_t{view.w} - k.view.w) * view.h +
                             std::abs(std::int64_t{view.h} - k.view.h) * view.w;
  return 4 * moved <= std::int64_t{view.w} * view.h;
}

constexpr std::uint8_t kGained = 1;   // under a gained strip
constexpr std::uint8_t kChanged = 2;  // noted since the view was kept

// Marks the changed items not yet taken in and those of the buckets under
// the strips the view gained, into `looked`, the changed first; returns how
// many are changed.
std::size_t look_at_changes(Painter& p, const std::vector<ScreenRect>& strips, std::size_t count,
                            std::vector<std::uint32_t>& looked) {
  std::vector<std::uint8_t>& seen = p.scratch.seen;
  const OrderGraph& g = p.graph;
  looked.clear();
  const auto look = [&](std::uint32_t i, std::uint8_t mark) {
    if (i >= count || seen[i]) return;
    seen[i] = mark;
    looked.push_back(i);
  };
  for (const std::uint32_t i : g.view.missed) look(i, kChanged);
  for (std::size_t c = g.view.noted; c < g.changed.size(); ++c) look(g.changed[c].index, kChanged);
  const std::size_t changed = looked.size();
  for (const ScreenRect& strip : strips) {
    each_view_bucket(p.buckets, strip, [&](const std::vector<std::uint32_t>& list) {
      for (const std::uint32_t i : list) look(i, kGained);
    });
  }
  return changed;
}

// Mends the kept view into `view`, its items in start order into `items`;
// false, with nothing changed, when it may not be.
bool mend_kept(Painter& p, const WorldData& data, const World& w, const ScreenRect& view,
               const PaintOptions& options, std::vector<std::uint32_t>& items) {
  if (!mendable(p, view, options)) return false;
  KeptView& k = p.graph.view;
  PaintScratch& s = p.scratch;
  std::vector<ScreenRect>& strips = s.rects;
  if (!gained_strips(k.view, view, strips)) return false;
  const std::size_t count = std::min(p.rects.size(), w.items().size());
  if (s.seen.size() < count) s.seen.resize(count, 0);
  std::vector<std::uint32_t>& looked = s.behind;
  const std::size_t changed = look_at_changes(p, strips, count, looked);
  // The items kept that are neither changed nor gone from the view hold.
  std::erase_if(k.entries, [&](const KeptView::Entry& e) {
    const std::uint32_t i = e.key.index();
    return i >= count || s.seen[i] == kChanged || !overlaps(e.rect, view);
  });
  std::vector<StartKey>& gained = s.keys;
  gained.clear();
  for (std::size_t n = 0; n < looked.size(); ++n) {
    const std::uint32_t i = looked[n];
    s.seen[i] = 0;
    // An unchanged item the old view met is kept or not as it was.
    if (n >= changed && overlaps(p.rects[i], k.view)) continue;
    if (shown(p, data, w, i, view, options)) gained.push_back(key_of_item(w, i));
  }
  std::sort(gained.begin(), gained.end());
  k.spare.clear();
  const auto take_gained = [&](const StartKey& key) {
    k.spare.push_back({key, p.rects[key.index()]});
  };
  std::size_t next = 0;
  for (const KeptView::Entry& e : k.entries) {
    for (; next < gained.size() && gained[next] < e.key; ++next) take_gained(gained[next]);
    k.spare.push_back(e);
  }
  for (; next < gained.size(); ++next) take_gained(gained[next]);
  std::swap(k.entries, k.spare);
  items.resize(k.entries.size());
  for (std::size_t n = 0; n < items.size(); ++n) items[n] = k.entries[n].key.index();
  return true;
}

// Keeps the items just found, in start order with their keys in `keys`,
// when every later change will be noted: once the edges are kept. The
// caller records the view, mended or not.
void keep(Painter& p, const PaintOptions& options, const std::vector<StartKey>& keys) {
  KeptView& k = p.graph.view;
  k.valid = !p.graph.holds.empty();
  if (!k.valid) return;
  k.options = options;
  k.rects_world = p.rects_world;
  k.roof_map_builds = p.roof_map_builds;
  k.entries.clear();
  for (const StartKey& key : keys) k.entries.push_back({key, p.rects[key.index()]});
}

// The kept view has taken in every change noted so far.
void taken_in(Painter& p) {
  p.graph.view.noted = p.graph.changed.size();
  p.graph.view.missed.clear();
}

}  // namespace

bool roofs_current(const Painter& p, const World& w, const PaintOptions& options) {
  return p.view_key == key_of(w, options);
}

void visible_items(Painter& p, const WorldData& data, const World& w, const ScreenRect& view,
                   const PaintOptions& options, std::vector<std::uint32_t>& items) {
  if (!options.editor) refresh_roofs(p, data, w, options);
  if (!mend_kept(p, data, w, view, options, items)) {
    collect_into(p, w, view, options, p.scratch.seen, items);
    if (!options.editor) {
      std::erase_if(items,
                    [&](std::uint32_t i) { return is_covered(p.covered, p.roofs, data, w, i); });
    }
    sort_start_order(w, p.scratch.keys, items);
    keep(p, options, p.scratch.keys);
  }
  p.graph.view.view = view;
  taken_in(p);
}

std::vector<std::uint32_t> visible_items(Painter& p, const WorldData& data, const World& w,
                                         const ScreenRect& view, const PaintOptions& options) {
  std::vector<std::uint32_t> items;
  visible_items(p, data, w, view, options, items);
  return items;
}

std::vector<std::uint32_t> collect_visible(const Painter& p, const World& w, const ScreenRect& view,
                                           const PaintOptions& options) {
  std::vector<std::uint8_t> seen;
  std::vector<std::uint32_t> found;
  collect_into(p, w, view, options, seen, found);
  return found;
}

bool in_view(const Painter& p, const World& w, std::uint32_t index, const ScreenRect& view,
             const PaintOptions& options) {
  const Item& it = w.item(index);
  if (!live(it, w.numbers()[index], options.editor)) return false;
  if (!overlaps(p.rects[index], view)) return false;
  return !left_out(it, options.cut_away, options.show_hidden);
}

}  // namespace painter
