/*
 * Finds what lies under a point among the item windows and decides where a dragged item would go.
 * hit_test asks the bars first, then the windows from last to first, and in each the items from
 * last to first before the window itself, the reverse of the order in which gumps::draw paints
 * them. drop_target runs hit_test on one point to choose the target and uses a second point for
 * the place inside it. Pictures are matched by their masks, so a point on an empty pixel passes
 * through to whatever lies behind.
 */
#include "tqview/src/ui/windows/gump_hits.hpp"

#include <algorithm>

#include "tqengine/src/world/chains.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"
#include "tqview/src/ui/windows/gumps.hpp"

namespace gumps {

namespace {

// A dragged item dropped onto a container goes in here.
constexpr std::int32_t kIntoContainer = 20;

// x and y count from the hotspot, and adding the frame's offsets gives column and row: (-3, 2)
// with offsets (5, 4) is column 2, row 6. The range check must come before the casts, which would
// turn a negative into a huge index.
bool mask_at(const Frame& f, std::int64_t x, std::int64_t y) {
  x += f.x_offset;
  y += f.y_offset;
  if (x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
  const std::size_t at = static_cast<std::size_t>(y) * f.width + static_cast<std::size_t>(x);
  return at < f.mask.size() && f.mask[at] != 0;
}

bool art_pixel(const MenuArt& art, std::int32_t shape, std::int64_t x, std::int64_t y) {
  if (shape < 0) return false;
  const ShapeRef s = shape::get_shape(art.gumps, static_cast<std::uint32_t>(shape));
  if (!s || s->frames.empty() || s->frames[0].empty()) return false;
  return mask_at(s->frames[0], x, y);
}

bool on_bars(const GumpList& list, const MenuArt& art, std::int32_t px, std::int32_t py) {
  if (!list.bars_shown) return false;
  // The bars are drawn at zoom 2, so offsets 2 and 3 both fall on art column 1, the first one
  // inside the cleared ring.
  const std::int64_t dx = (std::int64_t{px} - list.bars_x) >> 1;
  const std::int64_t dy = (std::int64_t{py} - list.bars_y) >> 1;
  const GumpPoint s = gump_size(art, kBars);
  if (dx < 1 || dy < 1 || dx >= s.x - 1 || dy >= s.y - 1) return false;
  return art_pixel(art, kBars, dx, dy);
}

// Both ends count as inside.
bool in(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

bool item_hit(const GumpList& list, const WorldData& data, const MenuArt& art, const World& w,
              ItemNumber n, std::int32_t px, std::int32_t py) {
  const ItemHolder h = world::holder_of(w, n);
  // The item is tested against the window of its direct holder, and the parent is used only when
  // the low bit of kind is set.
  const GumpRecord* g = (h.kind & 1) != 0 ? window_of(list, h.parent) : nullptr;
  const auto stored = world::stored_record(w, n);
  if (!g || !stored) return false;
  const ItemPlacement p = item_pos(*g, data, art, *stored);
  const std::int64_t rx = std::int64_t{px} - g->x;
  const std::int64_t ry = std::int64_t{py} - g->y;
  const bool worn = (stored->flags & itemflag::kWorn) != 0;
  // A worn container on a paperdoll answers to this fixed box instead of its picture. The test
  // stands before the check of p.drawn, so the box works even when no picture is placed.
  if (g->shape == kPaperdoll && worn && data.info(stored->shape).family == family::kContainer)
    return in(rx, 49, 58) && in(ry, 25, 49);
  if (!p.drawn) return false;
  const Frame* f = item_frame(data, stored->shape, p.frame);
  return f && mask_at(*f, std::int64_t{px} - p.x, std::int64_t{py} - p.y);
}

bool window_hit(const MenuArt& art, const GumpRecord& g, std::int32_t px, std::int32_t py) {
  const std::int64_t rx = std::int64_t{px} - g.x;
  const std::int64_t ry = std::int64_t{py} - g.y;
  if (art_pixel(art, g.shape, rx, ry)) return true;
  // The button's box counts as part of the paperdoll, even where the gump's own mask is empty.
  return g.shape == kPaperdoll && in(ry, 84, 98) && in(rx, 81, 150);
}

// Searched from the end, so the frontmost window wins should two show the same item.
std::optional<std::size_t> index_of_window(const GumpList& list, ItemNumber item) {
  for (std::size_t i = list.windows.size(); i-- > 0;) {
    if (list.windows[i].item == item) return i;
  }
  return std::nullopt;
}

ui::DropTarget into_window(const MenuArt& art, const GumpRecord& g, std::int32_t dx,
                           std::int32_t dy) {
  if (g.shape == kPaperdoll) return gump_drop::Paperdoll{g.item};
  const GumpArea a = item_area(art, g.shape);
  // The place is relative to the item area and held inside it: with the window at 50, the area at
  // 20 and 100 wide, a drop at 60 gives 0 and one at 200 gives 100.
  const auto x = std::clamp<std::int64_t>(std::int64_t{dx} - g.x - a.x, 0, a.w);
  const auto y = std::clamp<std::int64_t>(std::int64_t{dy} - g.y - a.y, 0, a.h);
  return gump_drop::Into{g.item, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

// A record with npc set is refused whatever its shape's family.
bool takes_items(const WorldData& data, const World& w, ItemNumber m) {
  const auto s = world::stored_record(w, m);
  return s && s->npc == 0 && data.info(s->shape).family == family::kContainer;
}

}  // namespace

GumpHit hit_test(const GumpList& list, const WorldData& data, const MenuArt& art, const World& w,
                 std::int32_t x, std::int32_t y) {
  if (on_bars(list, art, x, y)) return gump_hit::Bars{};
  for (std::size_t i = list.windows.size(); i-- > 0;) {
    const GumpRecord& g = list.windows[i];
    const auto listed = items(g.shape, g.item, data, w, list.editor);
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
      if (item_hit(list, data, art, w, *it, x, y)) return gump_hit::Item{*it};
    }
    // The index is a position in list.windows and holds only until that list changes.
    if (window_hit(art, g, x, y)) return gump_hit::Window{i};
  }
  return gump_hit::Nothing{};
}

ui::DropTarget drop_target(const GumpList& list, const WorldData& data, const MenuArt& art,
                           const World& w, std::int32_t test_x, std::int32_t test_y,
                           std::int32_t drop_x, std::int32_t drop_y, ItemNumber dragged) {
  const GumpHit hit = hit_test(list, data, art, w, test_x, test_y);
  if (std::holds_alternative<gump_hit::Nothing>(hit)) return gump_drop::World{};
  if (std::holds_alternative<gump_hit::Bars>(hit)) return gump_drop::Refused{};
  std::optional<std::size_t> window;
  if (const auto* m = std::get_if<gump_hit::Item>(&hit)) {
    // The dragged item is never its own target; like an item that is no container, it passes the
    // drop on to the window of its holder.
    if (m->item != dragged && takes_items(data, w, m->item))
      return gump_drop::Into{m->item, kIntoContainer, kIntoContainer};
    const ItemHolder h = world::holder_of(w, m->item);
    if ((h.kind & 1) != 0) window = index_of_window(list, h.parent);
  } else {
    window = std::get<gump_hit::Window>(hit).index;
  }
  // An item whose holder has no open window leaves nothing to drop into.
  if (!window || *window >= list.windows.size()) return gump_drop::Refused{};
  return into_window(art, list.windows[*window], drop_x, drop_y);
}

}  // namespace gumps
