#include "tqrender/src/visibility.hpp"

#include <algorithm>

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

void sort_start_order(const World& w, std::vector<StartKey>& keys,
                      std::vector<std::uint32_t>& items) {
  keys.clear();
  for (const std::uint32_t i : items) {
    const Item& it = w.item(i);
    const bool raised = it.z1 != it.stored.z;
    keys.push_back(start_key(it.stored.z, raised, std::int64_t{it.stored.x} + it.stored.y, i));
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

}  // namespace

bool roofs_current(const Painter& p, const World& w, const PaintOptions& options) {
  return p.view_key == key_of(w, options);
}

void visible_items(Painter& p, const WorldData& data, const World& w, const ScreenRect& view,
                   const PaintOptions& options, std::vector<std::uint32_t>& items) {
  if (!options.editor) refresh_roofs(p, data, w, options);
  collect_into(p, w, view, options, p.scratch.seen, items);
  if (!options.editor) {
    std::erase_if(items,
                  [&](std::uint32_t i) { return is_covered(p.covered, p.roofs, data, w, i); });
  }
  sort_start_order(w, p.scratch.keys, items);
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
