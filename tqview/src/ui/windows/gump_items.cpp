/*
 * Turns a container's stored children into what its window shows, and finds where one of those
 * items sits on the screen. The listing path fetches the children, drops hidden ones outside the
 * editor and, for the paperdoll, keeps and sorts the worn ones. The placing path goes from an item
 * to its holder's open window, then combines the window's corner, the gump's item area and the
 * item's stored position. Nothing is kept between calls; each answer is worked out from the world
 * and window list passed in.
 */
#include "tqview/src/ui/windows/gump_items.hpp"

#include <algorithm>
#include <limits>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqview/src/ui/windows/gumps.hpp"

namespace gumps {

namespace {

constexpr std::uint16_t kHiddenInWindows = 0x1000;
// A worn container sits centred on this point of the paperdoll.
constexpr std::int64_t kPackX = 54;
constexpr std::int64_t kPackY = 37;

// Positions are summed in 64 bits and brought back to 32 here, so an extreme stored coordinate
// ends at the limit instead of wrapping round.
std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool is_container(const WorldData& data, std::uint32_t shape) {
  return data.info(shape).family == family::kContainer;
}

// Slots outside 1 to 6 count as 0, which the paperdoll order treats as having no slot.
std::uint8_t body_slot(const WorldData& data, std::uint32_t shape) {
  const std::uint8_t s = data.info(shape).body_slot;
  return s >= 1 && s <= 6 ? s : 0;
}

// An item without a record, or whose shape has no info, counts as not hidden.
bool hidden(const WorldData& data, const World& w, ItemNumber n) {
  const auto s = world::stored_record(w, n);
  return s && data.has_info(s->shape) && (data.info(s->shape).flags & kHiddenInWindows) != 0;
}

std::vector<ItemNumber> worn_in_order(std::vector<ItemNumber> list, const WorldData& data,
                                      const World& w) {
  // This must run before the sort: the key below dereferences the stored record unchecked, so
  // items without one have to be gone.
  std::erase_if(list, [&](ItemNumber n) {
    const auto s = world::stored_record(w, n);
    return !s || (s->flags & itemflag::kWorn) == 0;
  });
  const auto key = [&](ItemNumber n) {
    const std::uint32_t shape = world::stored_record(w, n)->shape;
    // Containers sort last, and higher slots come first through the minus sign. Slots 2, 0 and 6
    // plus a container give 6, 2, 0, container, so the container is drawn on top.
    return std::pair{is_container(data, shape), -static_cast<int>(body_slot(data, shape))};
  };
  // Stable, so items with equal keys keep the order of the child list.
  std::stable_sort(list.begin(), list.end(),
                   [&](ItemNumber a, ItemNumber b) { return key(a) < key(b); });
  return list;
}

std::optional<GumpRecord> parent_window(const GumpList& list, const World& w, ItemNumber item) {
  const ItemHolder h = world::holder_of(w, item);
  // The low bit of the holder's kind must be set before its parent is looked up as an item.
  if ((h.kind & 1) == 0) return std::nullopt;
  const GumpRecord* g = window_of(list, h.parent);
  if (!g) return std::nullopt;
  return *g;
}

}  // namespace

const Frame* item_frame(const WorldData& data, std::uint32_t shape, std::uint32_t frame) {
  const Shape& s = data.shape(shape);
  if (frame >= s.frames.size() || s.frames[frame].empty()) return nullptr;
  return &s.frames[frame];
}

std::vector<ItemNumber> items(std::int32_t shape, ItemNumber item, const WorldData& data,
                              const World& w, bool editor) {
  std::vector<ItemNumber> list = contents::children_of(w, item);
  if (!editor) std::erase_if(list, [&](ItemNumber n) { return hidden(data, w, n); });
  if (shape == kPaperdoll) return worn_in_order(std::move(list), data, w);
  return list;
}

ItemPlacement item_pos(const GumpRecord& window, const WorldData& data, const MenuArt& art,
                       const StoredItem& stored) {
  const std::int64_t gx = window.x;
  const std::int64_t gy = window.y;
  const bool worn = (stored.flags & itemflag::kWorn) != 0;
  if (window.shape == kPaperdoll && worn && is_container(data, stored.shape)) {
    std::int64_t x = gx + kPackX;
    std::int64_t y = gy + kPackY;
    if (const Frame* f = item_frame(data, stored.shape, stored.frame)) {
      // The frame's offset is added here because drawing subtracts it again, which leaves the
      // picture itself centred. With the window at x 100 and a frame 20 wide, the left edge lands
      // on 100 + 54 - 10 = 144.
      x += f->x_offset - static_cast<std::int64_t>(f->width / 2);
      y += f->y_offset - static_cast<std::int64_t>(f->height / 2);
    }
    return {saturate(x), saturate(y), stored.frame, false};
  }
  const GumpArea area = item_area(art, window.shape);
  // Without a paperdoll frame the item falls through to its stored position, as in other windows.
  if (window.shape == kPaperdoll) {
    if (const auto pd = contents::paperdoll_frame(data, stored)) {
      return {saturate(gx + area.x + pd->x), saturate(gy + area.y + pd->y), pd->frame, true};
    }
  }
  return {saturate(gx + area.x + stored.x), saturate(gy + area.y + stored.y), stored.frame, true};
}

std::optional<GumpPoint> find_item(const GumpList& list, const WorldData& data, const MenuArt& art,
                                   const World& w, ItemNumber item) {
  const auto g = parent_window(list, w, item);
  const auto stored = world::stored_record(w, item);
  if (!g || !stored) return std::nullopt;
  const ItemPlacement p = item_pos(*g, data, art, *stored);
  return GumpPoint{p.x, p.y};
}

std::optional<ScreenRect> item_screen_pos(const GumpList& list, const WorldData& data,
                                          const MenuArt& art, const World& w, ItemNumber item) {
  const auto g = parent_window(list, w, item);
  const auto stored = world::stored_record(w, item);
  if (!g || !stored) return std::nullopt;
  const ItemPlacement p = item_pos(*g, data, art, *stored);
  // The frame comes from the placement, not the record, since the paperdoll may show a different
  // one.
  const Frame* f = item_frame(data, stored->shape, p.frame);
  if (!f) return std::nullopt;
  // A drawing point of 100 with an x offset of 12 puts the left edge at 88.
  return ScreenRect{saturate(std::int64_t{p.x} - f->x_offset),
                    saturate(std::int64_t{p.y} - f->y_offset), static_cast<std::int32_t>(f->width),
                    static_cast<std::int32_t>(f->height)};
}

}  // namespace gumps
