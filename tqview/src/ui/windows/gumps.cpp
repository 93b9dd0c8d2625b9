/*
 * Keeps the open windows in one vector ordered from bottom to top, so the back is the topmost.
 * Opening first looks for the item's window and raises it; otherwise it picks a place from the
 * gump's art size, the parent's window and the windows already there, and appends a record.
 * Raising and closing reorder or shrink the same vector, so indices and record pointers taken
 * earlier no longer hold afterwards. The bars window lives outside that vector, in fields of its
 * own.
 */
#include "tqview/src/ui/windows/gumps.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "tqview/src/ui/windows/art.hpp"

namespace gumps {

namespace {

// Frames past this are no window anyone could place; keeping sizes below it
// keeps every sum of positions and sizes well inside 32 bits.
constexpr std::uint32_t kMaxSide = 1u << 20;

// Sides are 64 bits wide so that adding a size to any 32-bit position can't overflow.
struct Box {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
};

Box box_of(const MenuArt& art, const GumpRecord& r) {
  const GumpPoint s = gump_size(art, r.shape);
  return {r.x, r.y, s.x, s.y};
}

// Boxes that merely touch don't overlap: one spanning 0 to 10 and one starting at 10 are both
// allowed.
bool overlaps(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool fits(const GumpList& list, const MenuArt& art, const Box& b, std::int64_t width,
          std::int64_t height) {
  if (b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height) return false;
  return std::none_of(list.windows.begin(), list.windows.end(),
                      [&](const GumpRecord& r) { return overlaps(b, box_of(art, r)); });
}

// The far edge is applied first and zero last, so a window larger than the screen keeps its top
// left corner visible. On a screen of 640, a window 200 wide asked for at 500 goes to 440; one 700
// wide gets -60, then 0.
std::int32_t clamp_into(std::int64_t v, std::int64_t screen, std::int64_t size) {
  v = std::min(v, screen - size);
  if (v < 1) v = 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX));
}

// Beside the reference window: right, left, then below; the fallback when
// none of them is free and on the screen.
Box beside(const GumpList& list, const MenuArt& art, const GumpRecord& ref, Box wanted,
           Box fallback, std::int64_t width, std::int64_t height) {
  const Box r = box_of(art, ref);
  // Each place leaves a gap of 2. Beside a window at x 100 that is 200 wide, one 50 wide is tried
  // at 302, then at 48. Only the size of the wanted box matters here, not its position.
  const std::array<std::array<std::int64_t, 2>, 3> places{
      {{r.x + r.w + 2, r.y}, {r.x - wanted.w - 2, r.y}, {r.x, r.y + r.h + 2}}};
  for (const auto& [x, y] : places) {
    const Box b{x, y, wanted.w, wanted.h};
    if (fits(list, art, b, width, height)) return b;
  }
  return fallback;
}

}  // namespace

GumpPoint gump_size(const MenuArt& art, std::int32_t shape) {
  if (shape < 0) return {};
  const auto f = art::frame_size(art, static_cast<std::uint32_t>(shape), 0);
  if (!f || f->width == 0) return {};
  return {static_cast<std::int32_t>(std::min(f->width, kMaxSide)),
          static_cast<std::int32_t>(std::min(f->height, kMaxSide))};
}

GumpArea item_area(const MenuArt& art, std::int32_t shape) {
  constexpr GumpArea kDefault{8, 8, 80, 60};
  // The page table counts shapes from 1, so shape 1 reads entry 0 and a shape equal to the table's
  // size is still valid.
  if (shape < 1 || static_cast<std::size_t>(shape) > art.page_table.size()) return kDefault;
  const GumpArea& a = art.page_table[static_cast<std::size_t>(shape) - 1];
  return a.w >= 1 && a.h >= 1 ? a : kDefault;
}

bool open(GumpList& list, const MenuArt& art, ItemNumber item, std::int32_t shape,
          std::uint16_t holder_kind, ItemNumber parent, std::int32_t width, std::int32_t height) {
  auto& ws = list.windows;
  // An open window is raised where it stands, without being placed again. The search comes before
  // the limit check so this still works with a full list.
  for (std::size_t i = 0; i < ws.size(); ++i) {
    if (ws[i].item == item) {
      raise(list, i);
      return true;
    }
  }
  if (ws.size() >= kMaxWindows) return false;
  const GumpPoint size = gump_size(art, shape);
  const auto n = static_cast<std::int64_t>(ws.size());
  // Centred, then shifted by 16 for each window already open. With three open, a 200 by 100 window
  // on an 800 by 600 screen gets 300 + 48 - 40 = 308 and 250 + 48 - 30 = 268.
  const Box cascade{(std::int64_t{width} - size.x) / 2 + 16 * n - 40,
                    (std::int64_t{height} - size.y) / 2 + 16 * n - 30, size.x, size.y};
  std::optional<GumpRecord> parent_window;
  if ((holder_kind & 1) != 0) {
    const auto it =
        std::find_if(ws.begin(), ws.end(), [&](const GumpRecord& r) { return r.item == parent; });
    if (it != ws.end()) parent_window = *it;
  }
  Box place = cascade;
  if (!ws.empty() || parent_window) {
    // Without an open parent window, the topmost window serves as the reference.
    const GumpRecord ref = parent_window ? *parent_window : ws.back();
    const bool over_parent = parent_window && parent_window->shape != kPaperdoll;
    // When no side is free, a window covers its parent's corner, except that the paperdoll is not
    // covered this way and the cascade is used.
    const Box fallback = over_parent ? Box{ref.x, ref.y, size.x, size.y} : cascade;
    place = beside(list, art, ref, cascade, fallback, width, height);
  }
  // The cascade and the parent's corner were not checked against the screen, so the place is
  // clamped here.
  ws.push_back(GumpRecord{clamp_into(place.x, width, size.x), clamp_into(place.y, height, size.y),
                          shape, item});
  return true;
}

std::size_t raise(GumpList& list, std::size_t index) {
  auto& ws = list.windows;
  if (ws.empty()) return 0;
  const std::size_t last = ws.size() - 1;
  // An index at or past the end moves nothing and yields the last index.
  if (index >= last) return last;
  // The windows above move down one and keep their order: raising index 1 of A B C D gives A C D
  // B.
  std::rotate(ws.begin() + static_cast<std::ptrdiff_t>(index),
              ws.begin() + static_cast<std::ptrdiff_t>(index) + 1, ws.end());
  return last;
}

bool close(GumpList& list, ItemNumber item) {
  return std::erase_if(list.windows, [&](const GumpRecord& r) { return r.item == item; }) > 0;
}

// Listed from bottom to top, as a copy, so a caller can close windows while walking it.
std::vector<ItemNumber> open_items(const GumpList& list) {
  std::vector<ItemNumber> out;
  out.reserve(list.windows.size());
  for (const GumpRecord& r : list.windows) out.push_back(r.item);
  return out;
}

// The pointer leads into the list and must not be kept across opening, raising or closing.
const GumpRecord* window_of(const GumpList& list, ItemNumber item) {
  for (auto it = list.windows.rbegin(); it != list.windows.rend(); ++it) {
    if (it->item == item) return &*it;
  }
  return nullptr;
}

void show_bars(GumpList& list, const MenuArt& art, std::int32_t width, std::int32_t height) {
  const GumpPoint s = gump_size(art, kBars);
  const std::int64_t bx = list.bars_x;
  const std::int64_t by = list.bars_y;
  // The bars count at twice their art size, and at least 3 pixels must remain on the screen in
  // each direction. On a width of 640 the largest x still accepted is 637.
  const bool reachable = bx + 2 * std::int64_t{s.x} >= 3 && by + 2 * std::int64_t{s.y} >= 3 &&
                         bx < std::int64_t{width} - 2 && by < std::int64_t{height} - 2;
  if (!list.bars_shown || !reachable) {
    list.bars_x = 5;
    // Leaves 5 pixels below the doubled height: 600 - 2 * 40 - 5 = 515 for art 40 high.
    list.bars_y = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{height} - 2 * s.y - 5, INT32_MIN, INT32_MAX));
  }
  list.bars_shown = true;
}

}  // namespace gumps
