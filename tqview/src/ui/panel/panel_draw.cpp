/*
 * Paints the options panel over a dimmed overlay and notes, as it goes, which rectangles answer a
 * click. A drawing builds one Frame, and the helpers paint their parts from it in interface pixels
 * and add their regions to it; the scale comes in only where texels are written. Laying out the
 * rows or the key list also corrects the selection and first visible line in the panel's state, so
 * the scroll marks have to come after it. At the end the regions are stored last made first, which
 * lets small ones win over the larger ones beneath them.
 */
#include "tqview/src/ui/panel/panel_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "tqrender/src/text.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/panel/panel_keys.hpp"
#include "tqview/src/ui/text/page_font.hpp"

namespace panel {

namespace {

using I64 = std::int64_t;
using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kGold{236, 196, 120};
constexpr Rgb kGrey{150, 144, 136};
constexpr Rgb kPale{226, 220, 208};
// A name's position is its tab number, both in the region made for it and in the comparison with
// the current tab.
constexpr std::array<std::string_view, 5> kTabNames{"Video", "Sound", "Controls", "Game", "Keys"};
constexpr float kTitleSize = 13.0F;
constexpr float kRowSize = 10.0F;
constexpr float kSmallSize = 8.5F;
constexpr std::int32_t kRowPitch = 15;
constexpr std::int32_t kKeyPitch = 12;

// Where the panel lies this drawing, and what it draws with.
struct Frame {
  Canvas& overlay;
  const PageFont* font;
  std::int32_t s;
  std::int32_t x0;
  std::int32_t y0;
  std::int32_t w;
  std::int32_t h;
  std::vector<PanelRegion> made;  // in the order of making
};

void text_at(Frame& f, std::string_view text, float size, std::int32_t x, std::int32_t y, Rgb c,
             bool centred) {
  if (f.font == nullptr || text.empty()) return;
  const std::uint32_t colour = c[0] | (c[1] << 8) | (c[2] << 16);
  const float px = size * static_cast<float>(f.s);
  const RgbaImage picture = pagefont::rasterise(*f.font, {std::string(text)}, size, f.s, colour);
  // A centred text takes x as its middle. Half the measured width comes off in texels before
  // rounding: x 100 at scale 2 with a width of 31 gives 200 - 15.5, drawn from 185.
  I64 left = I64{x} * f.s;
  if (centred)
    left = std::llround(static_cast<double>(left) - pagefont::measure(*f.font, text, px) / 2.0);
  text::draw_blended(f.overlay, picture, static_cast<std::int32_t>(left), y * f.s);
}

void region(Frame& f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
            PanelRegionKind kind, std::int32_t step, std::uint64_t index) {
  f.made.push_back(PanelRegion{x, y, w, h, kind, step, index});
}

void shade(Frame& f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Rgb c,
           std::uint8_t alpha) {
  shade_rect(f.overlay, f.s, x, y, w, h, {c[0], c[1], c[2], alpha});
}

// The border is the one-pixel edge of a larger rectangle that the inner shade leaves uncovered.
// Body is the first region made, so it ends up last and catches only the clicks that no other
// region took.
void frame_and_title(Frame& f) {
  shade(f, f.x0 - 1, f.y0 - 1, f.w + 2, f.h + 2, {120, 88, 48}, 255);
  shade(f, f.x0, f.y0, f.w, f.h, {22, 19, 28}, 240);
  region(f, f.x0, f.y0, f.w, f.h, PanelRegionKind::Body, 0, 0);
  text_at(f, "Settings", kTitleSize, f.x0 + 10, f.y0 + 5, kGold, false);
  text_at(f, "\u00d7", kTitleSize, f.x0 + f.w - 11, f.y0 + 4, kGrey, true);
  region(f, f.x0 + f.w - 18, f.y0 + 4, 14, 14, PanelRegionKind::Close, 0, 0);
}

void tabs(Frame& f, std::uint8_t current) {
  // At the full width of 330 a tab step is 314 / 5 = 62 pixels, of which 60 are painted and
  // clickable. The divisor has to match the number of tab names.
  const std::int32_t t = (f.w - 16) / 5;
  for (std::uint8_t i = 0; i < kTabNames.size(); ++i) {
    const bool on = i == current;
    const std::int32_t x = f.x0 + 8 + i * t;
    shade(f, x, f.y0 + 23, t - 2, 15, on ? Rgb{86, 62, 34} : Rgb{36, 32, 44}, 255);
    text_at(f, kTabNames[i], kRowSize, x + (t - 2) / 2, f.y0 + 25, on ? kGold : kGrey, true);
    region(f, x, f.y0 + 23, t - 2, 15, PanelRegionKind::Tab, 0, i);
  }
}

std::size_t visible_lines(const Frame& f, bool keys) {
  // Of the 60 pixels taken off, 44 lie above the first line and 16 are left for the help line. The
  // full height of 236 leaves 176: 11 rows or 14 key lines. The minimum of 1 also keeps a squeezed
  // panel's negative result from turning into a huge unsigned count.
  return static_cast<std::size_t>(std::max((f.h - 60) / (keys ? kKeyPitch : kRowPitch), 1));
}

void key_list(Frame& f, PanelState& p, std::size_t v) {
  // On this tab the selection is the first line shown, not a highlighted one. With 14 lines
  // visible it stops at 54 - 14 = 40, and writing it back keeps later scrolling from starting
  // beyond the end.
  const std::size_t first = std::min(p.selection, kKeyListLines > v ? kKeyListLines - v : 0);
  p.selection = first;
  p.first_visible = first;
  for (std::size_t k = first; k < std::min(kKeyListLines, first + v); ++k) {
    const auto y = f.y0 + 44 + static_cast<std::int32_t>(k - first) * kKeyPitch;
    const KeyLine& line = kKeyList[k];
    if (line.key.empty()) {
      text_at(f, line.action, kRowSize, f.x0 + 10, y - 1, kGold, false);
    } else {
      text_at(f, line.key, kSmallSize, f.x0 + 14, y, kPale, false);
      text_at(f, line.action, kSmallSize, f.x0 + 114, y, kGrey, false);
    }
  }
}

void row(Frame& f, const OptionRow& r, std::size_t i, std::int32_t y, bool selected) {
  if (selected) shade(f, f.x0 + 6, y - 1, f.w - 12, 14, {62, 46, 30}, 255);
  text_at(f, r.label, kRowSize, f.x0 + 10, y, selected ? kPale : kGrey, false);
  text_at(f, r.value, kRowSize, f.x0 + f.w - 58, y, selected ? kGold : kPale, true);
  if (selected) {
    text_at(f, "\u2039", kRowSize, f.x0 + f.w - 104, y, kGold, true);
    text_at(f, "\u203a", kRowSize, f.x0 + f.w - 12, y, kGold, true);
  }
  // The arrows' regions lie over the row's own and are made after it, so they win with their step
  // of -1 or 1. Each visible row gets them, though only the selected one shows the arrows.
  region(f, f.x0 + 6, y - 1, f.w - 12, 14, PanelRegionKind::Row, 0, i);
  region(f, f.x0 + f.w - 112, y - 1, 18, 14, PanelRegionKind::Row, -1, i);
  region(f, f.x0 + f.w - 22, y - 1, 16, 14, PanelRegionKind::Row, 1, i);
}

void rows(Frame& f, PanelState& p, std::size_t v) {
  if (p.rows.empty()) {
    text_at(f, "Not available here (no sound device found?)", kRowSize, f.x0 + 10, f.y0 + 44, kGrey,
            false);
    return;
  }
  p.selection = std::min(p.selection, p.rows.size() - 1);
  p.first_visible = std::min(p.first_visible, p.selection);
  if (p.selection >= p.first_visible + v) p.first_visible = p.selection - v + 1;
  for (std::size_t i = p.first_visible; i < std::min(p.rows.size(), p.first_visible + v); ++i) {
    const auto y = f.y0 + 44 + static_cast<std::int32_t>(i - p.first_visible) * kRowPitch;
    row(f, p.rows[i], i, y, i == p.selection);
  }
}

// One texel row of a scroll mark: 2 × half + 1 texels centred on cx.
void mark_row(Frame& f, I64 cx, I64 y, I64 half) {
  // The coordinates are texels already, hence the scale of 1.
  shade_rect(f.overlay, 1, static_cast<std::int32_t>(cx - half), static_cast<std::int32_t>(y),
             static_cast<std::int32_t>(2 * half + 1), 1, {150, 144, 136, 255});
}

void scroll_marks(Frame& f, std::size_t first, std::size_t v, std::size_t total) {
  const I64 s = f.s;
  const I64 cx = I64{f.x0 + f.w - 10} * s;
  // A mark is 3 × s texel rows high. At scale 2 the upper one widens from 1 to 11 texels in steps
  // of 2 and so points up; the lower one runs the same widths backwards.
  if (first != 0) {
    for (I64 j = 0; j < 3 * s; ++j) mark_row(f, cx, I64{f.y0 + 39} * s + j, j);
  }
  if (first + v < total) {
    for (I64 j = 0; j < 3 * s; ++j) mark_row(f, cx, I64{f.y0 + f.h - 18} * s + j, 3 * s - 1 - j);
  }
}

void help_line(Frame& f, bool keys) {
  const std::string_view help =
      keys ? "Up, Down: scroll   Tab, Q, E: other tabs   Esc: close"
           : "Up, Down: choose   Left, Right: change   Tab, Q, E: tabs   Esc: close";
  text_at(f, help, kSmallSize, f.x0 + f.w / 2, f.y0 + f.h - 13, kGrey, true);
}

}  // namespace

void shade_rect(Canvas& overlay, std::int32_t scale, std::int32_t x, std::int32_t y, std::int32_t w,
                std::int32_t h, std::array<std::uint8_t, 4> colour) {
  if (scale <= 0 || w <= 0 || h <= 0) return;
  // The 64-bit products can't overflow, and clipping to the canvas keeps the loops inside the
  // buffer for a rectangle partly or wholly off it.
  const I64 left = std::max<I64>(I64{x} * scale, 0);
  const I64 top = std::max<I64>(I64{y} * scale, 0);
  const I64 right = std::min<I64>((I64{x} + w) * scale, overlay.width);
  const I64 bottom = std::min<I64>((I64{y} + h) * scale, overlay.height);
  const std::uint32_t a = colour[3];
  canvas::mark_drawn(overlay, left, top, right, bottom);
  for (I64 row = top; row < bottom; ++row) {
    for (I64 col = left; col < right; ++col) {
      std::uint8_t* p =
          overlay.buffer.data() +
          (static_cast<std::size_t>(row) * overlay.width + static_cast<std::size_t>(col)) * 4;
      // The integer blend rounds down: black at alpha 110 over a channel of 200 leaves 145 × 200 /
      // 255 = 113.
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>((a * colour[c] + (255 - a) * p[c]) / 255);
      p[3] = static_cast<std::uint8_t>(a + p[3] * (255 - a) / 255);
    }
  }
}

void draw(PanelState& p, Canvas& overlay, std::int32_t scale, std::int32_t width,
          std::int32_t height) {
  if (scale <= 0) return;
  shade_rect(overlay, scale, 0, 0, width, height, {0, 0, 0, 110});
  // On a 320 × 200 overlay the panel shrinks to 312 × 192 and lies at (4, 4).
  const std::int32_t w = std::min(width - kMargin, kWidth);
  const std::int32_t h = std::min(height - kMargin, kHeight);
  // The font may be null: text_at then draws nothing, while shades and regions are still made.
  Frame f{overlay, p.font.get(), scale, (width - w) / 2, (height - h) / 2, w, h, {}};
  frame_and_title(f);
  tabs(f, p.tab);
  const bool keys = p.tab == kKeysTab;
  const std::size_t v = visible_lines(f, keys);
  if (keys) {
    key_list(f, p, v);
  } else {
    rows(f, p, v);
  }
  scroll_marks(f, p.first_visible, v, keys ? kKeyListLines : p.rows.size());
  help_line(f, keys);
  // A click is decided by the first region that holds it, so the order is turned round here:
  // arrows before their row, the body last. A scale of 0 or less has returned earlier and left the
  // previous regions in place.
  p.regions.assign(f.made.rbegin(), f.made.rend());
}

}  // namespace panel
