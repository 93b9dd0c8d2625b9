#include "tqview/src/ui/text/text_place.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/roofs.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"

namespace ui {

namespace {

constexpr std::int64_t kSpeakerCost = 500;

UiRect bottom_centre(const TextView& v) { return {v.width / 2, v.height - 8, 0, 0}; }

std::int32_t nearest(float v) {
  if (!(std::abs(v) < 1e9F)) return 0;
  return static_cast<std::int32_t>(std::lround(v));
}

bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// An item held inside an open item window stands at its picture there.
std::optional<UiRect> rect_in_item_window(const TextView& v, std::uint16_t item) {
  if (!v.gumps || !v.data) return std::nullopt;
  const auto r = gumps::item_screen_pos(*v.gumps, *v.data, *v.art, *v.world, item);
  if (!r) return std::nullopt;
  return UiRect{r->x, r->y, r->w, r->h};
}

UiRect from_world(const TextView& v, const Item& it) {
  const std::int32_t x = it.stored.x;
  const std::int32_t y = it.stored.y;
  const std::int32_t z = it.stored.z;
  const std::int32_t zt = it.z1;
  const std::int32_t w =
      std::max(1, nearest(static_cast<float>(((x - it.x0) + (y - it.y0)) / 4) * v.f));
  const std::int32_t h = nearest(static_cast<float>(zt - z + 16) * v.f);
  const std::int32_t cx = nearest((static_cast<float>(x / 4 - y / 4) - v.camx) * v.f);
  const std::int32_t top = nearest((static_cast<float>(x / 8 + y / 8 - zt - 16) - v.camy) * v.f);
  return {cx - w / 2, top, w, h};
}

struct Best {
  bool found = false;
  bool covers = false;  // overlaps an occupied rectangle
  std::int64_t cost = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool beaten_by(bool c, std::int64_t k, std::int32_t cx, std::int32_t cy) const {
    return !found || std::tie(c, k, cx, cy) < std::tie(covers, cost, x, y);
  }
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

// Which places of one grid row a page of d x h would overlap an occupied
// rectangle at. Each rectangle the row crosses marks the run of columns it
// covers, and a running sum over the columns turns the marks into counts:
// a row costs the rectangles and its columns once, where testing each place
// against every rectangle made a crowded screen cost the grid times the barks.
class RowCover {
 public:
  RowCover(const std::vector<UiRect>& occupied, std::int32_t d, std::int32_t h)
      : occupied_(occupied), d_(d), h_(h) {}

  // Starts the row at y over the columns first to last.
  void start(std::int64_t y, std::int64_t first, std::int64_t last) {
    run_ = 0;
    column_ = 0;
    marks_.assign(static_cast<std::size_t>(last - first + 2), 0);
    for (const UiRect& o : occupied_) {
      // A place (x, y) overlaps when o.x - d < x < o.x + o.w and
      // o.y - h < y < o.y + o.h.
      if (y <= std::int64_t{o.y} - h_ || y >= std::int64_t{o.y} + o.h) continue;
      const std::int64_t c0 = std::max(first, floor_div(std::int64_t{o.x} - d_, kPlaceStep) + 1);
      const std::int64_t c1 = std::min(last, floor_div(std::int64_t{o.x} + o.w - 1, kPlaceStep));
      if (c0 > c1) continue;
      ++marks_[static_cast<std::size_t>(c0 - first)];
      --marks_[static_cast<std::size_t>(c1 + 1 - first)];
    }
  }
  // Whether the row's next column is covered; each is taken once, in order.
  bool next() {
    run_ += marks_[static_cast<std::size_t>(column_++)];
    return run_ > 0;
  }

 private:
  const std::vector<UiRect>& occupied_;
  std::int32_t d_;
  std::int32_t h_;
  std::int64_t column_ = 0;
  std::int32_t run_ = 0;
  std::vector<std::int32_t> marks_;
};

// The grid's least place by (covering another bark, cost, x, y). Rows are
// visited outward from the one nearest over the speaker, and once a free
// place is found only the places that could still beat it are tested.
UiPoint search(const UiRect& a, std::int32_t d, std::int32_t h, std::int32_t width,
               std::int32_t height, const std::vector<UiRect>& occupied) {
  const std::int64_t tx = std::int64_t{a.x} + a.w / 2 - d / 2;
  const std::int64_t ty = std::int64_t{a.y} - h / 2;
  const std::int64_t xs = std::max(1, width - d);
  const std::int64_t rows = (std::int64_t{std::max(1, height - h)} + kPlaceStep - 1) / kPlaceStep;
  const std::int64_t first = std::clamp<std::int64_t>(ty / kPlaceStep, 0, rows - 1);
  RowCover cover(occupied, d, h);
  Best best;
  for (std::int64_t k = 0; k < 2 * rows; ++k) {
    const std::int64_t r = k % 2 == 0 ? first + k / 2 : first - (k + 1) / 2;
    if (r < 0 || r >= rows) continue;
    const auto cy = static_cast<std::int32_t>(r * kPlaceStep);
    const std::int64_t row = std::abs(cy - ty);
    const bool free_found = best.found && !best.covers;
    if (free_found && row > best.cost) continue;
    std::int64_t lo = 0;
    std::int64_t hi = xs - 1;
    if (free_found) {
      lo = std::max<std::int64_t>(0, tx - (best.cost - row));
      hi = std::min(hi, tx + (best.cost - row));
    }
    if (lo > hi) continue;
    cover.start(cy, lo / kPlaceStep, hi / kPlaceStep);
    for (std::int64_t x = lo / kPlaceStep * kPlaceStep; x <= hi; x += kPlaceStep) {
      const auto cx = static_cast<std::int32_t>(x);
      const bool c = cover.next();
      const UiRect rect{cx, cy, d, h};
      const std::int64_t cost = std::abs(cx - tx) + row + (overlaps(rect, a) ? kSpeakerCost : 0);
      if (best.beaten_by(c, cost, cx, cy)) best = {true, c, cost, cx, cy};
    }
  }
  return {best.x, best.y};
}

}  // namespace

std::int32_t interface_size(std::uint32_t pixels, std::int32_t scale) {
  const std::uint32_t s = static_cast<std::uint32_t>(std::max(scale, 1));
  return static_cast<std::int32_t>(std::min<std::uint32_t>((pixels + s - 1) / s, 1u << 24));
}

UiPoint choose_place(const UiRect& anchor, std::int32_t d, std::int32_t h, std::int32_t width,
                     std::int32_t height, const std::vector<UiRect>& occupied) {
  if (anchor.w == 0 && anchor.h == 0) return {anchor.x - d / 2, anchor.y - h};
  return search(anchor, d, h, width, height, occupied);
}

std::optional<UiRect> item_anchor(const TextView& v, std::uint16_t item) {
  if (item == events::kNoSpeaker) return bottom_centre(v);
  if (!v.world) return std::nullopt;
  const World& w = *v.world;
  if (world::holder_of(w, item).kind == holder::kContainer && v.art) {
    if (auto r = rect_in_item_window(v, item)) return UiRect{r->x, r->y - 2, r->w, r->h + 2};
  }
  const ItemNumber root = world::root_holder(w, item);
  const Item* it = world::find(w, root);
  if (!it) return bottom_centre(v);
  if (world::is_off_map(w, root) || !collision::no_roof_between(w, kAvatar, root))
    return std::nullopt;
  return from_world(v, *it);
}

std::optional<UiRect> bark_anchor(const UiBark& bark, const TextView& view) {
  if (!bark.placed) return std::nullopt;
  const auto a = item_anchor(view, bark.speaker);
  if (!a) return std::nullopt;
  return UiRect{a->x + a->w / 2 + bark.dx, a->y + bark.dy,
                interface_size(bark.page.picture.width, bark.page.scale),
                interface_size(bark.page.picture.height, bark.page.scale)};
}

void place_barks(UiLayer& layer, const TextView& view) {
  std::vector<UiRect> occupied;
  for (const UiElement& e : layer.elements) {
    const auto* bark = std::get_if<UiBark>(&e.body);
    if (bark && bark->placed) {
      if (auto r = bark_anchor(*bark, view)) occupied.push_back(*r);
    }
  }
  for (UiElement& e : layer.elements) {
    auto* bark = std::get_if<UiBark>(&e.body);
    if (!bark || bark->placed) continue;
    const auto a = item_anchor(view, bark->speaker);
    if (!a) continue;
    const std::int32_t d = interface_size(bark->page.picture.width, bark->page.scale);
    const std::int32_t h = interface_size(bark->page.picture.height, bark->page.scale);
    const UiPoint at = choose_place(*a, d, h, view.width, view.height, occupied);
    bark->placed = true;
    bark->dx = at.x - a->x - a->w / 2;
    bark->dy = at.y - a->y;
    occupied.push_back({at.x, at.y, d, h});
  }
}

}  // namespace ui
