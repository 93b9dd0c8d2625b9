#include "tqrender/src/painter.hpp"

#include <algorithm>

namespace painter {

namespace {

void bucket_remove(Painter& p, std::uint32_t index, const ScreenRect& r) {
  each_square(r, kBucketSize, [&](const GridKey& key) {
    const auto found = p.buckets.find(key);
    if (found != p.buckets.end()) std::erase(found->second, index);
  });
}

ScreenBounds bounds_of(const Painter& p, const World& w) {
  const std::size_t count = std::min(p.rects.size(), w.items().size());
  std::optional<ScreenBounds> b;
  for (std::size_t i = 0; i < count; ++i) {
    const ScreenRect& r = p.rects[i];
    if (!drawable(w.items()[i]) || r.none()) continue;
    const std::int32_t right = static_cast<std::int32_t>(std::int64_t{r.x} + r.w);
    const std::int32_t bottom = static_cast<std::int32_t>(std::int64_t{r.y} + r.h);
    if (!b) {
      b = ScreenBounds{r.x, r.y, right, bottom};
      continue;
    }
    b->min_x = std::min(b->min_x, r.x);
    b->min_y = std::min(b->min_y, r.y);
    b->max_x = std::max(b->max_x, right);
    b->max_y = std::max(b->max_y, bottom);
  }
  return b.value_or(ScreenBounds{});
}

void rebuild(Painter& p, const WorldData& data, World& w) {
  world::drain_changed(w, p.scratch.changed);
  p.memo.valid = false;
  p.graph = OrderGraph{};
  p.rects_world = w.generation();
  p.buckets.clear();
  const auto count = static_cast<std::uint32_t>(w.items().size());
  p.rects.assign(count, ScreenRect{});
  for (std::uint32_t i = 0; i < count; ++i) {
    p.rects[i] = item_screen_rect(data, w, i);
    bucket_insert(p, i);
  }
  p.bounds = bounds_of(p, w);
}

// Whether the item was or is a roof and what the roof map reads of it
// differs from when the map was built.
bool roof_changed(const Painter& p, const Item& it, std::uint32_t index) {
  if (index >= p.roof_parts.size()) return it.covers != 0;
  const RoofPart& built = p.roof_parts[index];
  return (it.covers != 0 || built.covers != 0) && roof_part(it) != built;
}

// Notes the change for the kept draw-order edges. Once more changes wait
// than there are items, working the edges out anew costs less than mending
// them, so they are dropped (as when no paint searches any more).
void note_for_order(Painter& p, std::uint32_t index, const ScreenRect& old) {
  OrderGraph& g = p.graph;
  if (g.holds.empty()) return;
  if (g.changed.size() >= g.holds.size()) {
    g = OrderGraph{};
    ++p.changes_taken;
    return;
  }
  g.changed.push_back({index, old});
}

// A changed record with its rectangle and what the painter keeps of it,
// asked for a few changes ahead as world::ask_for_record says.
void ask_ahead(const Painter& p, const World& w, std::uint32_t index) {
  world::ask_for_record(w, index);
  if (index < p.rects.size()) __builtin_prefetch(&p.rects[index]);
  if (index < p.roof_parts.size()) __builtin_prefetch(&p.roof_parts[index]);
  if (index < p.covered.size()) __builtin_prefetch(&p.covered[index]);
}

bool refile_changed(Painter& p, const WorldData& data, World& w, const ScreenRect& view) {
  bool seen = false;
  world::drain_changed(w, p.scratch.changed);
  constexpr std::size_t kAhead = 8;
  const std::vector<std::uint32_t>& changed = p.scratch.changed;
  for (std::size_t k = 0; k < changed.size(); ++k) {
    const std::uint32_t c = changed[k];
    if (k + kAhead < changed.size()) ask_ahead(p, w, changed[k + kAhead]);
    // A roof that moves, comes or goes changes the roof map; one that only
    // takes another frame does not.
    if (roof_changed(p, w.item(c), c)) p.view_key.cut_away_tag = ViewKey::kInvalid;
    if (c < p.covered.size()) p.covered[c] = covered::kUnknown;
    const ScreenRect fresh = item_screen_rect(data, w, c);
    if (c >= p.rects.size()) p.rects.resize(std::size_t{c} + 1);
    const ScreenRect old = p.rects[c];
    seen = seen || overlaps(old, view) || overlaps(fresh, view);
    if (fresh != old) {
      bucket_remove(p, c, old);
      p.rects[c] = fresh;
      bucket_insert(p, c);
    }
    note_for_order(p, c, old);
    // Whoever takes the change, the order kept for the last paint's view
    // no longer holds when the item was or is in it; unless it kept its
    // rectangle and the change is noted for the edges, when the next paint
    // checks it.
    if (overlaps(old, p.memo.view) || overlaps(fresh, p.memo.view)) {
      if (fresh == old && !p.graph.holds.empty()) {
        p.memo.recheck = true;
      } else {
        p.memo.valid = false;
      }
    }
  }
  return seen;
}

}  // namespace

bool drawable(const Item& it) {
  return !it.removed && !it.off_map && it.drawable && !it.egg && !it.solid_only &&
         (it.stored.flags & itemflag::kNoVolume) == 0;
}

bool update_rects(Painter& p, const WorldData& data, World& w, const ScreenRect& view) {
  if (w.generation() != p.rects_world) {
    rebuild(p, data, w);
    return true;
  }
  return refile_changed(p, data, w, view);
}

void bucket_insert(Painter& p, std::uint32_t index) {
  each_square(p.rects[index], kBucketSize,
              [&](const GridKey& key) { p.buckets[key].push_back(index); });
}

std::optional<ScreenRect> item_rect(const Painter& p, const World& w, ItemNumber n) {
  const auto index = world::index_of(w, n);
  if (!index || *index >= p.rects.size() || p.rects[*index].none()) return std::nullopt;
  return p.rects[*index];
}

}  // namespace painter
