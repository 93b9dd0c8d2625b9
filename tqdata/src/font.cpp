#include "tqdata/src/font.hpp"

#include <algorithm>

#include "tqdata/src/text.hpp"

namespace font {

namespace {

constexpr std::uint32_t kDefaultAdvance = 6;
constexpr std::uint32_t kFallbackGlyph = 110;  // "n"
constexpr std::uint32_t kUnknownGlyph = 63;    // "?"
constexpr std::uint32_t kDefaultHeight = 12;

const Shape* find_font(const FontSet& fonts, std::uint32_t font_number) {
  return font_number < fonts.fonts.size() ? &fonts.fonts[font_number] : nullptr;
}

// The upper half of code page 437 as code points, from the game's own table.
const std::array<char32_t, 128>& cp437_high() {
  static const std::array<char32_t, 128> table = [] {
    std::array<char32_t, 128> out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
      const std::uint8_t byte = static_cast<std::uint8_t>(0x80 + k);
      std::string utf8;
      gamedata::push_cp437(ByteView(&byte, 1), utf8);
      std::size_t pos = 0;
      out[k] = next_code_point(utf8, pos);
    }
    return out;
  }();
  return table;
}

std::int32_t adjustment(std::uint32_t font_number) {
  if (font_number == 4 || font_number == 9 || font_number == 16) return 0;
  if (font_number == 10 || font_number == 11) return 4;
  return -1;
}

}  // namespace

FontSet fonts_from_flex(const FlexArchive& archive) {
  FontSet set;
  set.fonts.resize(archive.count());
  for (std::size_t i = 0; i < archive.count(); ++i) {
    const auto entry = flex::entry(archive, i);
    if (!entry) continue;
    if (auto parsed = shape::parse(*entry)) set.fonts[i] = std::move(parsed).value();
  }
  return set;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return cp;
}

std::uint32_t glyph_of(char32_t code_point) {
  if (code_point < 128) return code_point;
  const auto& high = cp437_high();
  for (std::size_t k = 0; k < high.size(); ++k) {
    if (high[k] == code_point) return static_cast<std::uint32_t>(128 + k);
  }
  return kUnknownGlyph;
}

std::uint32_t advance(const FontSet& fonts, std::uint32_t font_number, std::uint32_t glyph) {
  const Shape* font = find_font(fonts, font_number);
  if (font == nullptr) return kDefaultAdvance;
  const auto& frames = font->frames;
  if (glyph < frames.size() && frames[glyph].width != 0) return frames[glyph].width;
  if (frames.size() > kFallbackGlyph && frames[kFallbackGlyph].width != 0) return frames[kFallbackGlyph].width;
  return kDefaultAdvance;
}

std::uint32_t text_width(const FontSet& fonts, std::uint32_t font_number, std::string_view text) {
  std::uint32_t width = 0;
  for (std::size_t pos = 0; pos < text.size();) width += advance(fonts, font_number, glyph_of(next_code_point(text, pos)));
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
  std::int32_t y = font->frames.front().y_offset;
  for (const Frame& f : font->frames) y = std::max(y, f.y_offset);
  return y;
}

std::uint32_t line_height(const FontSet& fonts, std::uint32_t font_number) {
  const std::int64_t h = max_height(fonts, font_number);
  return static_cast<std::uint32_t>(std::max<std::int64_t>(h + adjustment(font_number), 1));
}

}  // namespace font
