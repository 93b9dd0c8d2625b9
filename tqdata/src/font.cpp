/*
 * Turns an archive into a set of font shapes and answers the measuring questions that wrapping and
 * drawing ask of it. Queries take the set and a font number and look the font up through
 * find_font, so a number outside the set ends in a default measure instead of an error. Text is
 * measured one code point at a time: decoded, mapped to a glyph number, then given that glyph's
 * advance.
 */
#include "tqdata/src/font.hpp"

#include <algorithm>

namespace font {

namespace {

constexpr std::uint32_t kDefaultAdvance = 6;
constexpr std::uint32_t kFallbackGlyph = 110;  // "n"
constexpr std::uint32_t kDefaultHeight = 12;

// Added to the tallest frame by line_height, so -1 lets lines sit one row closer than the tallest
// glyph.
std::int32_t adjustment(std::uint32_t font_number) {
  if (font_number == 4 || font_number == 9 || font_number == 16) return 0;
  if (font_number == 10 || font_number == 11) return 4;
  return -1;
}

}  // namespace

FontSet fonts_from_flex(const FlexArchive& archive) {
  FontSet set;
  set.fonts.reserve(archive.count());
  // One decoding state serves the whole loop; a fresh one per entry would keep fonts read from the
  // same bytes from sharing a shape.
  shape::SharedDecoding shared;
  for (std::size_t i = 0; i < archive.count(); ++i)
    set.fonts.push_back(shape::decode_entry(archive, i, shared));
  return set;
}

std::uint32_t glyph_of(char32_t code_point) { return gamedata::cp437_byte(code_point); }

const Shape* find_font(const FontSet& fonts, std::uint32_t font_number) {
  return font_number < fonts.fonts.size() ? fonts.fonts[font_number].get() : nullptr;
}

std::uint32_t advance(const FontSet& fonts, std::uint32_t font_number, std::uint32_t glyph) {
  const Shape* font = find_font(fonts, font_number);
  if (font == nullptr) return kDefaultAdvance;
  const auto& frames = font->frames;
  if (glyph < frames.size() && frames[glyph].width != 0) return frames[glyph].width;
  if (frames.size() > kFallbackGlyph && frames[kFallbackGlyph].width != 0)
    return frames[kFallbackGlyph].width;
  return kDefaultAdvance;
}

std::uint64_t text_width(const FontSet& fonts, std::uint32_t font_number, std::string_view text) {
  std::uint64_t width = 0;
  for (std::size_t pos = 0; pos < text.size();)
    width += advance(fonts, font_number, glyph_of(next_code_point(text, pos)));
  return width;
}

std::uint32_t max_height(const FontSet& fonts, std::uint32_t font_number) {
  const Shape* font = find_font(fonts, font_number);
  if (font == nullptr || font->frames.empty()) return kDefaultHeight;
  std::uint32_t h = 0;
  for (const Frame& f : font->frames) h = std::max(h, f.height);
  return h;
}

std::int32_t max_y_offset(const FontSet& fonts, std::uint32_t font_number) {
  const Shape* font = find_font(fonts, font_number);
  if (font == nullptr || font->frames.empty()) return 0;
  // Starts from a real frame, not from 0, so a font whose offsets are all negative gives its true
  // maximum.
  std::int32_t y = font->frames.front().y_offset;
  for (const Frame& f : font->frames) y = std::max(y, f.y_offset);
  return y;
}

std::uint32_t line_height(const FontSet& fonts, std::uint32_t font_number) {
  // Signed 64-bit, so a font of height 0 with adjustment -1 gives -1 and is raised to 1 instead of
  // wrapping round. A height of 12 gives 11 for font 0, 12 for font 4 and 16 for font 10.
  const std::int64_t h = max_height(fonts, font_number);
  return static_cast<std::uint32_t>(std::max<std::int64_t>(h + adjustment(font_number), 1));
}

}  // namespace font
