#pragma once
// Page-font text: the player's TrueType faces at a pixel size, measured,
// drawn into RGBA pictures and given the speech text's dark outline.
//
// Widths follow the face's own pair kerning (read through HarfBuzz, which
// applies the GPOS tables that most faces keep their kerning in) on top of
// the glyphs' advances; outlines are rasterised by FreeType without hinting,
// so a picture depends only on the face, the text and the size.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/image.hpp"
#include "tqview/src/ui/text/font_files.hpp"

// The parsed face; copies of a PageFont share it. Main thread only: drawing
// loads glyphs into the face's one glyph slot.
struct PageFace;

struct PageFont {
  std::shared_ptr<PageFace> face;
  float size = 9.0F;  // pixels
};

// Vertical metrics at a pixel size: the height is the size itself, the
// first baseline lies `ascent` below the top, lines are `line_advance` apart.
struct PageMetrics {
  float height = 0.0F;
  float line_advance = 0.0F;
  float ascent = 0.0F;
};

namespace pagefont {

// The size the serif face is used at in books, scrolls and the settings.
inline constexpr float kBookSize = 9.0F;
// The book ink, R | G << 8 | B << 16.
inline constexpr std::uint32_t kInk = 38 | (26 << 8) | (20 << 16);

// Parses the embedded face (face index 0).
ErrorResult<PageFont> make(FaceFile file, float size);

// At the font's own size.
PageMetrics metrics(const PageFont& font);
PageMetrics metrics_at(const PageFont& font, float px);

// The width of a line at px pixels: each character's advance plus its
// kerning with the one before it. A character the face lacks is its glyph 0.
float measure(const PageFont& font, std::string_view text, float px);

// The lines at scale × size pixels in the colour (R | G << 8 | B << 16):
// (widest line, rounded up, at least 1) + 2 wide, (lines − 1) line advances
// + the pixel size, rounded up, + 2 high. Untouched pixels are (0, 0, 0, 0).
RgbaImage rasterise(const PageFont& font, const std::vector<std::string>& lines, float size,
                    std::int32_t scale, std::uint32_t colour);

// The outline's radius at an interface scale: round(scale × 0.6), at least 1.
std::int32_t outline_radius(std::int32_t scale);

// The lines at the font's size and the scale, with a black band of the
// outline radius around the letters that fades with their antialiasing.
RgbaImage render_outlined(const PageFont& font, const std::vector<std::string>& lines,
                          std::int32_t scale, std::uint32_t colour);

}  // namespace pagefont
