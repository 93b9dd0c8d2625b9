// Rendering lines of text into RGBA pictures, in the game's two styles.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "tqdata/src/font.hpp"

namespace font {

namespace {

constexpr std::uint32_t kDefaultPitch = 13;
// Glyphs whose height sets the box style's line pitch: A, g, W, y and |.
constexpr std::uint32_t kPitchGlyphs[] = {65, 103, 87, 121, 124};
// With 66 frames glyph 65 exists, the lowest of the pitch glyphs; the others may still lie past
// the end, so box_pitch tests each.
constexpr std::uint32_t kPitchMinFrames = 66;
constexpr unsigned kBrightSum = 120;

// The glyph's frame when it has pixels to draw.
const Frame* drawable_glyph(const Shape* font, std::uint32_t glyph) {
  // A null result means only that nothing is drawn; the renderers still move the pen by the
  // glyph's advance.
  if (font == nullptr || glyph >= font->frames.size()) return nullptr;
  const Frame& frame = font->frames[glyph];
  return frame.width > 0 && frame.height > 0 ? &frame : nullptr;
}

std::uint64_t widest(const FontSet& fonts, std::uint32_t font_number,
                     const std::vector<std::string>& lines) {
  std::uint64_t w = 0;
  for (const auto& line : lines) w = std::max(w, text_width(fonts, font_number, line));
  return w;
}

// The size comes in 64 bits so that the limit is tested on the true values, before they are
// multiplied for the allocation or narrowed to 32 bits. The zero fill leaves undrawn pixels fully
// transparent.
DataResult<RgbaImage> blank_image(std::uint64_t width, std::uint64_t height) {
  if (!image::fits(width, height))
    return fail(DataError::bad(fmt::format("text picture {}x{} is too large", width, height)));
  return RgbaImage{Bytes(static_cast<std::size_t>(width * height * 4), 0),
                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Draws the frame's masked pixels with their top-left corner at (left, top),
// clipped to the image; `ink` gives each pixel value's 4 bytes.
template <class Ink>
void blit_glyph(RgbaImage& image, const Frame& frame, std::int64_t left, std::int64_t top,
                Ink ink) {
  for (std::uint32_t r = 0; r < frame.height; ++r) {
    // Signed, since a hotspot can put a glyph's corner left of or above the picture.
    const std::int64_t y = top + r;
    if (y < 0 || y >= image.height) continue;
    for (std::uint32_t c = 0; c < frame.width; ++c) {
      const std::int64_t x = left + c;
      const std::size_t i = std::size_t{r} * frame.width + c;
      // Pixels outside the mask are skipped, not cleared, so overlapping glyphs keep what an
      // earlier one drew.
      if (x < 0 || x >= image.width || frame.mask[i] == 0) continue;
      // Rows are packed without padding: at width 10, x 3 and y 2 the pixel starts at byte 4 * 23
      // = 92.
      std::uint8_t* dst = image.pixels.data() + 4 * (static_cast<std::size_t>(y) * image.width + x);
      // The array that ink returns is a temporary; it lasts until the end of this statement, long
      // enough for the copy.
      std::memcpy(dst, ink(frame.pixels[i]).data(), 4);
    }
  }
}

std::array<std::uint8_t, 4> palette_ink(const Palette& colours, std::uint8_t v) {
  const std::uint8_t* c = colours.colour(v);
  return {c[0], c[1], c[2], c[3]};
}

// One row more than the tallest of the pitch glyphs that have a width: a tallest of 9 gives 10.
// Other glyphs are not looked at, so a taller one reaches into the next line's rows.
std::uint32_t box_pitch(const Shape* font) {
  if (font == nullptr || font->frames.size() < kPitchMinFrames) return kDefaultPitch;
  std::uint32_t tallest = 0;
  bool any = false;
  for (const std::uint32_t g : kPitchGlyphs) {
    if (g < font->frames.size() && font->frames[g].width != 0) {
      tallest = std::max(tallest, font->frames[g].height);
      any = true;
    }
  }
  return any ? 1 + tallest : kDefaultPitch;
}

}  // namespace

DataResult<RgbaImage> render_paragraph(const FontSet& fonts, std::uint32_t font_number,
                                       const std::vector<std::string>& lines,
                                       const Palette& colours, std::uint32_t width, bool centre) {
  const Shape* font = find_font(fonts, font_number);
  const std::int64_t tallest = max_height(fonts, font_number);
  const std::int64_t pitch = line_height(fonts, font_number);
  // The first baseline lies at the font's largest y offset, so no glyph starts above row 0. If
  // that is 10, a glyph with offset 9 starts at row 1.
  const std::int64_t top = max_y_offset(fonts, font_number);
  const std::uint64_t w =
      std::max<std::uint64_t>(width != 0 ? width : widest(fonts, font_number, lines), 1);
  // The last line takes the full tallest height, the ones before it only the pitch: three lines
  // with tallest 12 and pitch 11 need 12 + 22 = 34 rows.
  const std::int64_t h =
      lines.empty() ? tallest : tallest + pitch * static_cast<std::int64_t>(lines.size() - 1);
  auto image = blank_image(w, static_cast<std::uint64_t>(std::max<std::int64_t>(h, 0)));
  if (!image) return image;
  const auto ink = [&](std::uint8_t v) { return palette_ink(colours, v); };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t baseline = top + pitch * static_cast<std::int64_t>(i);
    const std::uint64_t line_width = text_width(fonts, font_number, lines[i]);
    // A line wider than the picture starts at 0 and is clipped on the right; the comparison also
    // keeps the unsigned subtraction from wrapping. A line of 61 in a width of 100 starts at 19.
    std::int64_t pen =
        centre && line_width <= w ? static_cast<std::int64_t>(w - line_width) / 2 : 0;
    for (std::size_t pos = 0; pos < lines[i].size();) {
      const std::uint32_t glyph = glyph_of(next_code_point(lines[i], pos));
      if (const Frame* frame = drawable_glyph(font, glyph)) {
        blit_glyph(*image, *frame, pen - frame->x_offset, baseline - frame->y_offset, ink);
      }
      // Moves for undrawn glyphs too, by the same amounts text_width adds up, so spacing and
      // centring agree.
      pen += advance(fonts, font_number, glyph);
    }
  }
  return image;
}

DataResult<RgbaImage> render_lines(const FontSet& fonts, std::uint32_t font_number,
                                   const std::vector<std::string>& lines, const Palette& colours,
                                   const Tint& tint, bool centre) {
  const Shape* font = find_font(fonts, font_number);
  const std::uint32_t pitch = box_pitch(font);
  // Width and row count are at least 1, so no lines at all still give a picture 3 wide and one
  // pitch plus 2 high.
  const std::uint64_t text_w = std::max<std::uint64_t>(widest(fonts, font_number, lines), 1);
  const std::uint64_t rows = std::max<std::size_t>(lines.size(), 1);
  auto image = blank_image(text_w + 2, pitch * rows + 2);
  if (!image) return image;
  const auto ink = [&](std::uint8_t v) {
    std::array<std::uint8_t, 4> c = palette_ink(colours, v);
    // The sum must pass 120: ink 40, 40, 40 keeps its palette colour, while 41, 40, 40 takes the
    // tint and becomes opaque. The first term is widened to unsigned, as kBrightSum is.
    if (tint && unsigned{c[0]} + c[1] + c[2] > kBrightSum)
      c = {(*tint)[0], (*tint)[1], (*tint)[2], 255};
    return c;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t top = 1 + std::int64_t{pitch} * static_cast<std::int64_t>(i);
    const std::uint64_t line_width = text_width(fonts, font_number, lines[i]);
    // The 1 is the left margin. In a text width of 41, a centred line of 30 starts at 1 + 5 = 6.
    std::int64_t pen =
        1 + (centre ? static_cast<std::int64_t>(text_w - std::min(line_width, text_w)) / 2 : 0);
    for (std::size_t pos = 0; pos < lines[i].size();) {
      const std::uint32_t glyph = glyph_of(next_code_point(lines[i], pos));
      // The frame's offsets are not used here: each glyph's top row lies on the line's top,
      // whatever its hotspot.
      if (const Frame* frame = drawable_glyph(font, glyph))
        blit_glyph(*image, *frame, pen, top, ink);
      pen += advance(fonts, font_number, glyph);
    }
  }
  return image;
}

DataResult<RgbaImage> render_text(const FontSet& fonts, std::uint32_t font_number,
                                  const std::vector<std::string>& lines, const Palette& colours) {
  return render_lines(fonts, font_number, lines, colours, std::nullopt, false);
}

// Lines are centred even when the tint is empty; then only the colours are the same as in
// render_text.
DataResult<RgbaImage> render_text_styled(const FontSet& fonts, std::uint32_t font_number,
                                         const std::vector<std::string>& lines,
                                         const Palette& colours, const Tint& tint) {
  return render_lines(fonts, font_number, lines, colours, tint, true);
}

}  // namespace font
