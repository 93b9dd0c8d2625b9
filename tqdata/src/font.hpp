#pragma once
// The game's bitmap fonts (STATIC/TQFONTS.FLX): entry n is the shape of font
// n, and frame g of a font is the glyph of character code g (code points
// below 128 as they are, the upper half of code page 437 as 128 to 255, every
// other character as "?"). Texts are UTF-8.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/flex.hpp"
#include "tqdata/src/image.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/text.hpp"

struct FontSet {
  // Indexed by font number, never null; a font may have no frames. Fonts read
  // from the same bytes share one shape.
  std::vector<ShapeRef> fonts;
};

// Lines of one page and the byte position in the text where the next starts.
struct FontLayout {
  std::vector<std::string> lines;
  std::size_t next = 0;
};

// An optional red, green, blue colour for bright ink.
using Tint = std::optional<std::array<std::uint8_t, 3>>;

namespace font {

// Never fails: an absent, short or broken entry is a font without frames.
FontSet fonts_from_flex(const FlexArchive& archive);

// Texts are decoded with the one UTF-8 decoder of the data layer.
using text::next_code_point;
// The glyph number of a Unicode code point: its code page 437 byte.
std::uint32_t glyph_of(char32_t code_point);
// The font, or nothing for a number the set does not have.
const Shape* find_font(const FontSet& fonts, std::uint32_t font_number);
// How far the pen moves for a glyph: its width, else the width of glyph 110,
// else 6. A font number the set does not have advances 6 for everything.
std::uint32_t advance(const FontSet& fonts, std::uint32_t font_number, std::uint32_t glyph);
// In 64 bits: a long text of wide glyphs passes 32.
std::uint64_t text_width(const FontSet& fonts, std::uint32_t font_number, std::string_view text);
// The tallest frame of the font; 12 for a missing font or one without frames.
std::uint32_t max_height(const FontSet& fonts, std::uint32_t font_number);
std::int32_t max_y_offset(const FontSet& fonts, std::uint32_t font_number);
std::uint32_t line_height(const FontSet& fonts, std::uint32_t font_number);

// Breaks at newlines and, between words, where the width would be passed; a
// word wider than the width stands alone and is not broken.
std::vector<std::string> wrap(const FontSet& fonts, std::uint32_t font_number,
                              std::string_view text, std::uint32_t width);
// One page of the game's marked-up text: "\n", "*" and "~" end a line; " ",
// "\r" and "^" are a space and "\t" and "%" four, except at a line's start;
// too wide words move to the next line, a lone one is cut. A limit of 0 means
// none.
FontLayout layout(const FontSet& fonts, std::uint32_t font_number, std::string_view text,
                  std::uint32_t max_width, std::uint32_t max_height, bool skip_leading_tabs);

// The pictures of text. A picture past the picture limit is refused before
// it is allocated: "text picture {w}x{h} is too large".
//
// Glyphs on baselines, each placed by its hotspot; width 0 means the widest
// line's width.
DataResult<RgbaImage> render_paragraph(const FontSet& fonts, std::uint32_t font_number,
                                       const std::vector<std::string>& lines,
                                       const Palette& colours, std::uint32_t width, bool centre);
// Glyphs top-aligned in a box with a one-pixel margin; with a tint, bright
// ink (red + green + blue above 120) takes the tint.
DataResult<RgbaImage> render_lines(const FontSet& fonts, std::uint32_t font_number,
                                   const std::vector<std::string>& lines, const Palette& colours,
                                   const Tint& tint, bool centre);
DataResult<RgbaImage> render_text(const FontSet& fonts, std::uint32_t font_number,
                                  const std::vector<std::string>& lines, const Palette& colours);
DataResult<RgbaImage> render_text_styled(const FontSet& fonts, std::uint32_t font_number,
                                         const std::vector<std::string>& lines,
                                         const Palette& colours, const Tint& tint);

}  // namespace font
