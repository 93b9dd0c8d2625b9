/*
 * Draws the first readable in the layer and reports the size one takes up. The gump is centred
 * with its cover behind it, or a darkened backdrop takes its place when there is no usable art;
 * either way the resulting corner point is the base for the pages and the folded corners.
 * Positions are in interface pixels and are multiplied by the scale only when drawing. Drawing
 * also writes to the readable: the gump's position and the cached page pictures.
 */
#include "tqview/src/ui/text/readable_pages.hpp"

#include <algorithm>

#include "tqrender/src/text.hpp"
#include "tqview/src/ui/text/cover.hpp"
#include "tqview/src/ui/text/page_font.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace ui {

namespace {

UiReadable* first_readable(UiLayer& layer) {
  for (UiElement& e : layer.elements) {
    if (auto* r = std::get_if<UiReadable>(&e.body)) return r;
  }
  return nullptr;
}

// The gump centred, with the cover behind a book; none without the art or
// the gump's frame.
std::optional<UiPoint> draw_gump(UiReadable& r, Canvas& overlay, MenuArt* art, std::int32_t s,
                                 std::int32_t width, std::int32_t height) {
  if (art == nullptr) return std::nullopt;
  const auto size = art::frame_size(*art, r.gump_shape, 0);
  if (!size || size->width == 0) return std::nullopt;
  const auto w = static_cast<std::int32_t>(size->width);
  const auto h = static_cast<std::int32_t>(size->height);
  const UiPoint at{(width - w) / 2, (height - h) / 2};
  // Having corners is what marks a book here. The cover must be drawn before the gump, which then
  // lies on top of it.
  if (!r.corners.empty()) cover::draw_cover(overlay, s, {at.x, at.y, w, h});
  art::set_look(*art, s, art->smooth);
  art::draw_shape(*art, overlay, r.gump_shape, 0, at.x, at.y, 1, false);
  // draw_corners relies on this flag, as the corner points are relative to the gump.
  r.drawn = true;
  r.gump_pos = at;
  return at;
}

// The pages' extent without a gump: the text boxes at their origins.
UiPoint pages_extent(const UiReadable& r) {
  // The right edge is the largest origin plus one box: boxes 120 wide at x = 20 and x = 160 reach
  // 280. Without origins it is a single box.
  std::int32_t m = static_cast<std::int32_t>(r.box_w);
  std::int32_t l = 0;
  if (!r.origins.empty()) {
    std::int32_t most_x = r.origins.front().x;
    for (const UiPoint& o : r.origins) {
      most_x = std::max(most_x, o.x);
      l = std::max(l, o.y);
    }
    m += most_x;
  }
  return {m, l + static_cast<std::int32_t>(r.box_h)};
}

// The pages centred on a darkened backdrop a little larger than the text.
UiPoint draw_backdrop(const UiReadable& r, Canvas& overlay, std::int32_t s, std::int32_t width,
                      std::int32_t height) {
  const UiPoint e = pages_extent(r);
  const UiPoint at{(width - e.x) / 2, (height - e.y) / 2};
  // The margins of 8 and 6 on each side are the 16 and 12 that readable_size adds; change them
  // together.
  text::dim_rect(overlay, s, {at.x - 8, at.y - 6, e.x + 16, e.y + 12});
  return at;
}

// Book-font pages are made at the screen scale, once per scale.
void refresh_pictures(UiReadable& r, const PageFont& font, std::int32_t s) {
  // Only the scale and the number of pages are compared, so code that puts in other text with as
  // many pages must also clear the pictures or the cached scale.
  if (r.cache_scale == s && r.pictures.size() == r.page_lines.size()) return;
  r.pictures.clear();
  for (const auto& lines : r.page_lines) {
    r.pictures.push_back(pagefont::rasterise(font, lines, font.size, s, pagefont::kInk));
  }
  r.cache_scale = s;
}

void draw_pages(UiReadable& r, const UiLayer& layer, Canvas& overlay, std::int32_t s, UiPoint at) {
  const std::uint64_t count = readable_page_count(r);
  const std::uint64_t p = r.first_page;
  // The last spread may be only partly filled: 3 pages with the first at 2 and two origins leave 1
  // to draw. The comparison guards the unsigned subtraction.
  const std::uint64_t n = std::min<std::uint64_t>(count > p ? count - p : 0, r.origins.size());
  if (n == 0) return;
  if (!r.game_font) {
    if (!layer.book_font) return;
    refresh_pictures(r, *layer.book_font, s);
  }
  for (std::uint64_t j = 0; j < n; ++j) {
    const RgbaImage& picture = r.pictures[p + j];
    const UiPoint o = r.origins[j];
    if (r.game_font) {
      text::draw_scaled(overlay, s, picture, at.x + o.x, at.y + o.y);
    } else {
      // These pictures already have screen resolution, so only the position is scaled; game-font
      // pictures are handed over with the scale instead.
      text::draw_blended(overlay, picture, s * (at.x + o.x), s * (at.y + o.y));
    }
  }
}

// The back corner past the first spread, the forward ones before the last.
void draw_corners(const UiReadable& r, Canvas& overlay, std::int32_t s, UiPoint at) {
  if (!r.drawn || r.corners.empty()) return;
  const std::uint64_t count = readable_page_count(r);
  if (r.first_page > 0) {
    cover::shade_corner(overlay, s, at.x + r.corners[0].x, at.y + r.corners[0].y, true);
  }
  // With two pages per spread and the first at 2, a book of 5 pages still shows the forward
  // corners, while one of 4 does not.
  if (r.first_page + r.origins.size() < count) {
    for (std::size_t i = 1; i < r.corners.size(); ++i) {
      cover::shade_corner(overlay, s, at.x + r.corners[i].x, at.y + r.corners[i].y, false);
    }
  }
}

}  // namespace

UiPoint readable_size(const UiReadable& r, const MenuArt* art) {
  const auto size = art ? art::frame_size(*art, r.gump_shape, 0) : std::nullopt;
  if (!size || size->width == 0) {
    const UiPoint e = pages_extent(r);
    return {e.x + 16, e.y + 12};
  }
  const auto w = static_cast<std::int32_t>(size->width);
  const auto h = static_cast<std::int32_t>(size->height);
  if (r.corners.empty()) return {w, h};
  // A 300 × 200 gump gives 310 × 208. The foot is counted above as well, though the leather
  // reaches less there, so the gump stays in the middle of the size.
  return {w + 2 * cover::kLeatherSide, h + 2 * cover::kLeatherFoot};
}

void draw_readables(UiLayer& layer, Canvas& overlay, MenuArt* art, std::int32_t s,
                    std::int32_t width, std::int32_t height) {
  if (s <= 0) return;
  UiReadable* r = first_readable(layer);
  if (r == nullptr) return;
  const auto gump = draw_gump(*r, overlay, art, s, width, height);
  // Pages and corners come after this because they are painted over the gump or backdrop.
  const UiPoint at = gump ? *gump : draw_backdrop(*r, overlay, s, width, height);
  draw_pages(*r, layer, overlay, s, at);
  draw_corners(*r, overlay, s, at);
}

}  // namespace ui
