#include "tqview/src/ui/menus/credits_draw.hpp"

#include <algorithm>
#include <cmath>

#include "tqrender/src/text.hpp"

namespace credits {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFF3030D4;  // R 212, G 48, B 48
constexpr std::int32_t kScreenW = kScreenWidth;
constexpr std::int32_t kScreenH = kScreenHeight;
constexpr std::int32_t kColumnLeft = 32;
constexpr std::int32_t kBandTop = 44;
constexpr std::int32_t kHeadingLeft = 64;
constexpr std::int32_t kHeadingFoot = 34;
constexpr std::int32_t kRuleTop = 41;
// Items this far above the band's top are still drawn, as they leave it.
constexpr std::int32_t kLeaving = 20;
// The text laid out at a heading's y reaches the band's top this far on.
constexpr std::int32_t kHeadingLead = 156;

// A scroll that is not a number, or past what 32 bits hold, stops there.
std::int64_t scrolled(float scroll) {
  if (std::isnan(scroll)) return 0;
  return static_cast<std::int64_t>(std::clamp(scroll, -2.0e9f, 2.0e9f));
}

void draw_items(const CreditsRoll& roll, Canvas& c, std::int32_t scale, std::int32_t left,
                std::int32_t top, std::int64_t s) {
  for (const CreditsItem& item : roll.items) {
    const std::int64_t y = std::int64_t{top} + kScreenH + item.y - s;
    if (y < top - kLeaving || y > top + kScreenH) continue;
    const auto sy = static_cast<std::int32_t>(y);
    const std::int32_t x = left + kColumnLeft + item.x;
    if (item.image) {
      text::draw_scaled(c, scale, *item.image, x, sy);
    } else {
      text::fill_rect(c, scale, ScreenRect{x, sy, item.width, 1}, kRed);
    }
  }
}

// The last heading whose part has reached the band.
const CreditsHeading* current_heading(const CreditsRoll& roll, std::int64_t s) {
  const std::int64_t t = std::max<std::int64_t>(s - kHeadingLead, 0);
  const CreditsHeading* shown = nullptr;
  for (const CreditsHeading& h : roll.headings) {
    if (h.y <= t) shown = &h;
  }
  return shown;
}

}  // namespace

void draw(const CreditsRoll& roll, Canvas& overlay, std::int32_t scale, std::int32_t width,
          std::int32_t height) {
  text::fill_rect(overlay, scale, ScreenRect{0, 0, width, height}, kBlack);
  const std::int32_t left = (width - kScreenW) / 2;
  const std::int32_t top = (height - kScreenH) / 2;
  const std::int64_t s = scrolled(roll.scroll);
  draw_items(roll, overlay, scale, left, top, s);
  text::fill_rect(overlay, scale, ScreenRect{0, 0, width, top + kBandTop}, kBlack);
  text::fill_rect(overlay, scale, ScreenRect{0, top + kScreenH, width, height}, kBlack);
  if (const CreditsHeading* h = current_heading(roll, s)) {
    const auto w = static_cast<std::int32_t>(h->image.width);
    const auto ih = static_cast<std::int32_t>(h->image.height);
    text::draw_scaled(overlay, scale, h->image,
                      left + kHeadingLeft + (kCreditsHeadingWidth - w) / 2,
                      top + kHeadingFoot - ih);
  }
  text::fill_rect(overlay, scale,
                  ScreenRect{left + kHeadingLeft, top + kRuleTop, kCreditsHeadingWidth, 1}, kRed);
}

}  // namespace credits
