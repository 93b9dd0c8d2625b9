/*
 * Lays marked-up text lines out as one tall roll of headings, text images and rules, then scrolls
 * it. A single cursor in Layout runs down the roll: each piece is placed at it and moves it on, so
 * the order of the lines sets the positions and the final cursor is the total height. The caller
 * runs layout once and then advance with the time passed, until that returns true.
 */
#include "tqview/src/ui/menus/credits.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace credits {

namespace {

constexpr std::uint32_t kColumn = 256;
constexpr std::int32_t kHeadingSpace = 160;
constexpr std::int32_t kBlankStretch = 48;
constexpr std::int32_t kRuleSpace = 7;
constexpr std::int32_t kRuleDrop = 3;
constexpr std::int32_t kRulePixelsPerByte = 8;
constexpr std::int32_t kQuotesGap = 80;
constexpr std::int32_t kCreditsGap = 24;
constexpr float kSpeed = 15.0f;  // pixels a second
constexpr float kHold = 4.0f;    // seconds at the end

struct Style {
  std::uint32_t font = 6;
  bool centred = false;
  std::int32_t indent = 0;
};

struct Layout {
  const FontSet& fonts;
  const Palette& palette;
  CreditsRoll roll;
  std::int64_t cursor = 0;  // wide: a long hostile file must not wrap it
};

// Caps only the upper end, which is enough because the cursor starts at 0 and only grows.
std::int32_t at(std::int64_t y) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(y, std::numeric_limits<std::int32_t>::max()));
}

std::optional<RgbaImage> render(Layout& l, std::uint32_t font, bool centred, std::string_view text,
                                std::uint32_t width) {
  const auto lines = font::wrap(l.fonts, font, text, width);
  auto image = centred ? font::render_text_styled(l.fonts, font, lines, l.palette, std::nullopt)
                       : font::render_text(l.fonts, font, lines, l.palette);
  if (!image) return std::nullopt;
  return std::move(*image);
}

void heading(Layout& l, std::string_view line) {
  // Without a star, find gives npos and the count stays huge, so substr takes the rest of the
  // line.
  const std::string_view text = line.substr(1, line.find('*') - 1);
  auto image = render(l, 6, true, text, kCreditsHeadingWidth);
  if (!image) return;
  // The first heading sits at the top and takes no space; later ones stand at the cursor and push
  // it down.
  const bool first = l.roll.headings.empty();
  l.roll.headings.push_back({first ? 0 : at(l.cursor), std::move(*image)});
  if (!first) l.cursor += kHeadingSpace;
}

// A marker sets the style and is taken off the part; whether there was one.
bool take_marker(std::string_view& part, Style& style, bool later_part) {
  if (part.empty()) return false;
  switch (part.front()) {
    case '&': style = {8, true, 0}; break;
    case '}': style = {6, true, 0}; break;
    case '~': style = {8, false, 32}; break;
    // Dropped from the text without changing the style.
    case '@': break;
    case '+':
      if (!later_part) return false;
      break;
    default: return false;
  }
  part.remove_prefix(1);
  return true;
}

// Reached when an ampersand is left after the marker, as in "&&&&&&". The five remaining bytes
// make a rule 40 pixels wide, if the cap allows, at x 108, centred in the 256-pixel column.
void rule(Layout& l, std::string_view text) {
  const auto bytes = static_cast<std::int64_t>(text.size());
  const auto width = static_cast<std::int32_t>(
      std::min<std::int64_t>(kRulePixelsPerByte * bytes, kCreditsHeadingWidth));
  l.roll.items.push_back({at(l.cursor + kRuleDrop), 128 - width / 2, std::nullopt, width});
  l.cursor += kRuleSpace;
}

void text_item(Layout& l, const Style& style, std::string_view text) {
  auto image = render(l, style.font, style.centred, text, kColumn - style.indent);
  if (!image) return;
  const auto w = static_cast<std::int32_t>(image->width);
  const std::int32_t x =
      style.centred ? (static_cast<std::int32_t>(kColumn) - w) / 2 : style.indent;
  // Read before the image is moved into the item.
  const std::int64_t h = image->height;
  l.roll.items.push_back({at(l.cursor), x, std::move(*image), 0});
  l.cursor += h;
}

// The parts of a line, one after another while a non-empty one follows.
void parts(Layout& l, std::string_view line) {
  // Kept across the parts of one line and fresh for the next. In "&Title**Bob" both parts are in
  // font 8 and centred: the first star ends "Title", the second adds 48 pixels, and "Bob" has no
  // marker of its own.
  Style style;
  bool later = false;
  std::string_view rest = line;
  while (true) {
    // A run of stars is a run of blank stretches, taken at once so that a
    // long one costs nothing.
    const std::size_t stars = std::min(rest.find_first_not_of('*'), rest.size());
    if (stars > 0) {
      l.cursor += kBlankStretch * static_cast<std::int64_t>(stars);
      rest.remove_prefix(stars);
      later = true;
      if (rest.empty()) return;
    }
    std::string_view part = rest;
    const bool marked = take_marker(part, style, later);
    const std::size_t star = part.find('*');
    const std::string_view text = part.substr(0, star);
    // A marker with no text sets the style for the parts that follow and takes no height.
    if (text.empty()) {
      if (!marked) l.cursor += kBlankStretch;
    } else if (text.front() == '&') {
      rule(l, text);
    } else {
      text_item(l, style, text);
    }
    // A single star at the very end closes the part and adds no blank stretch.
    if (star == std::string_view::npos || star + 1 >= part.size()) return;
    rest = part.substr(star + 1);
    later = true;
  }
}

}  // namespace

CreditsRoll layout(bool quotes, const std::vector<std::string>& lines, const FontSet& fonts,
                   const Palette& palette) {
  Layout l{fonts, palette, {}, 0};
  const std::int64_t gap = quotes ? kQuotesGap : kCreditsGap;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line.front() == '+') {
      heading(l, line);
      // Headings skip the gap below, since they make their own space.
      continue;
    }
    parts(l, line);
    l.cursor += gap;
  }
  l.roll.total_height = at(l.cursor);
  return std::move(l.roll);
}

bool advance(CreditsRoll& roll, float dt) {
  // The hold starts on the call after the scroll reaches the full height. A roll 30 pixels tall
  // scrolls for about 2 seconds, then waits 4 before this returns true.
  if (roll.scroll < static_cast<float>(roll.total_height)) {
    roll.scroll += kSpeed * dt;
    return false;
  }
  roll.hold += dt;
  return roll.hold >= kHold;
}

}  // namespace credits
