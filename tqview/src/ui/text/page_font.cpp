/*
 * Measures lines of text and turns them into RGBA pictures. A picture's size comes from the
 * measured widths and the vertical metrics; then each line is walked character by character, and
 * each glyph's outline is scaled, rasterised to coverage and merged into the picture. Measuring
 * and drawing use the same kerning, advances and scale, which is what makes the text fit its
 * picture, so a change to one must be made to the other. The outlined form is built afterwards
 * from the finished picture's alpha.
 */
#include "tqview/src/ui/text/page_font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "tqdata/src/text.hpp"
#include "tqview/src/ui/text/page_face.hpp"

namespace pagefont {

namespace {

// A glyph's pixels: coverage rows top to bottom, its top-left corner in
// the picture.
struct GlyphCoverage {
  std::vector<std::uint8_t> coverage;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t rows = 0;
};

// Rounds 26.6 fixed point down to whole pixels, also below zero, where plain division would round
// towards zero: -1 gives -1, -64 gives -1 and -65 gives -2.
std::int64_t floor_div64(FT_Pos v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
std::int64_t ceil_div64(FT_Pos v) { return -floor_div64(-v); }

// The glyph's outline scaled by s, its origin at (pen_x, baseline) of a
// picture whose y grows downward, rasterised over its pixel bounds.
bool outline_glyph(PageFace& face, std::uint32_t glyph, double s, double pen_x, double baseline,
                   GlyphCoverage& out) {
  // The outline is loaded in font units and changed in place in the face's single glyph slot, so
  // it is valid only until the next glyph is loaded.
  if (FT_Load_Glyph(face.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
          0 ||
      face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return false;
  }
  FT_Outline& outline = face.face->glyph->outline;
  // A space has no points. It draws nothing, but the caller still moves the pen by its advance.
  if (outline.n_points == 0) return false;
  // FreeType matrices are 16.16 fixed point; the extra factor of 64 takes font units straight to
  // 1/64 pixel.
  const auto m = static_cast<FT_Fixed>(std::lround(s * 64.0 * 65536.0));
  FT_Matrix matrix{m, 0, 0, m};
  FT_Outline_Transform(&outline, &matrix);
  // FreeType's y axis points up: the baseline at picture row b is y = −b.
  FT_Outline_Translate(&outline, std::lround(pen_x * 64.0), std::lround(-baseline * 64.0));
  FT_BBox box{};
  FT_Outline_Get_CBox(&outline, &box);
  const std::int64_t x0 = floor_div64(box.xMin);
  const std::int64_t y0 = floor_div64(box.yMin);
  const std::int64_t x1 = ceil_div64(box.xMax);
  const std::int64_t y1 = ceil_div64(box.yMax);
  if (x1 <= x0 || y1 <= y0 || !image::fits(x1 - x0, y1 - y0)) return false;
  out.width = static_cast<std::int32_t>(x1 - x0);
  out.rows = static_cast<std::int32_t>(y1 - y0);
  out.left = static_cast<std::int32_t>(x0);
  // Flips back to rows that grow downward: with the baseline at row 10 and a glyph 7 pixels tall
  // above it, y1 is -3 and the top row is 3.
  out.top = static_cast<std::int32_t>(-y1);
  // The buffer is reused from glyph to glyph, so it must be zeroed again before rendering.
  out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows), 0);
  // Moves the box's lower left corner to the origin, where the bitmap begins. The positive pitch
  // below makes the first row in memory the top one.
  FT_Outline_Translate(&outline, -x0 * 64, -y0 * 64);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(out.rows);
  bitmap.width = static_cast<unsigned>(out.width);
  bitmap.pitch = out.width;
  bitmap.buffer = out.coverage.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  return FT_Outline_Get_Bitmap(face.library, &outline, &bitmap) == 0;
}

// Colour everywhere the glyph touches; alpha keeps the stronger coverage.
void write_coverage(RgbaImage& picture, const GlyphCoverage& g, std::uint32_t colour) {
  for (std::int32_t r = 0; r < g.rows; ++r) {
    const std::int64_t y = std::int64_t{g.top} + r;
    // Parts that stick out of the picture, such as a first letter reaching left of the pen's
    // start, are cut off.
    if (y < 0 || y >= picture.height) continue;
    for (std::int32_t c = 0; c < g.width; ++c) {
      const std::int64_t x = std::int64_t{g.left} + c;
      if (x < 0 || x >= picture.width) continue;
      const std::uint8_t a = g.coverage[static_cast<std::size_t>(r) * g.width + c];
      if (a == 0) continue;
      std::uint8_t* p = picture.pixels.data() + (y * picture.width + x) * 4;
      p[0] = static_cast<std::uint8_t>(colour & 0xFF);
      p[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
      p[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
      // Neighbouring glyph boxes can overlap after kerning; taking the larger value keeps an edge
      // of 60 from weakening a stroke of 200. The colour is not multiplied by alpha.
      p[3] = std::max(p[3], a);
    }
  }
}

void draw_line(PageFace& face, RgbaImage& picture, std::string_view line, double s, double baseline,
               std::uint32_t colour) {
  double pen = 0.0;
  char32_t previous = 0;
  bool started = false;
  GlyphCoverage coverage;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char32_t c = text::next_code_point(line, pos);
    // The pen keeps its fraction of a pixel, so rounding errors do not add up along the line, and
    // the same letter can get different edge pixels at different places.
    if (started) pen += pageface::kerning(face, previous, c) * s;
    const std::uint32_t glyph = pageface::glyph(face, c);
    if (outline_glyph(face, glyph, s, pen, baseline, coverage)) {
      write_coverage(picture, coverage, colour);
    }
    pen += pageface::advance(face, glyph) * s;
    previous = c;
    started = true;
  }
}

}  // namespace

ErrorResult<PageFont> make(FaceFile file, float size) {
  auto face = pageface::open(face_bytes(file));
  if (!face) return fail(std::move(face.error()).context("making the page font"));
  return PageFont{std::shared_ptr<PageFace>(std::move(*face)), size};
}

// For an ascender of 800, a descender of -200 and a line gap of 100, 10 pixels give a scale of
// 0.01, a line advance of 11 and an ascent of 8.
PageMetrics metrics_at(const PageFont& font, float px) {
  const PageFace& f = *font.face;
  const double s = pageface::unit_scale(f, px);
  return {px, static_cast<float>((f.ascender - f.descender + f.line_gap) * s),
          static_cast<float>(f.ascender * s)};
}

PageMetrics metrics(const PageFont& font) { return metrics_at(font, font.size); }

float measure(const PageFont& font, std::string_view text, float px) {
  pageface::Pen pen;
  pageface::add(*font.face, pen, text);
  return static_cast<float>(static_cast<double>(pen.units) * pageface::unit_scale(*font.face, px));
}

RgbaImage rasterise(const PageFont& font, const std::vector<std::string>& lines, float size,
                    std::int32_t scale, std::uint32_t colour) {
  const float px = static_cast<float>(std::max(scale, 1)) * size;
  const PageMetrics m = metrics_at(font, px);
  float widest = 0.0F;
  for (const std::string& line : lines) widest = std::max(widest, measure(font, line, px));
  // The empty case is split off because size() - 1 would wrap around. Three lines at 18 pixels
  // with an advance of 20 need 2 × 20 + 18 = 58 rows, plus the 2 spare ones.
  const double rows = static_cast<double>(lines.empty() ? 0 : lines.size() - 1);
  const double width = std::max(std::ceil(static_cast<double>(widest)), 1.0) + 2.0;
  const double height = std::ceil(rows * m.line_advance + px) + 2.0;
  RgbaImage picture;
  if (!image::fits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    return picture;  // only a text no page layout would hand over
  }
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  picture.pixels.assign(std::size_t{picture.width} * picture.height * 4, 0);
  const double s = pageface::unit_scale(*font.face, px);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double baseline = static_cast<double>(i) * m.line_advance + m.ascent;
    draw_line(*font.face, picture, lines[i], s, baseline, colour);
  }
  return picture;
}

std::int32_t outline_radius(std::int32_t scale) {
  // Scales 1 and 2 give a radius of 1, scales 3 and 4 give 2.
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(scale * 0.6)));
}

RgbaImage render_outlined(const PageFont& font, const std::vector<std::string>& lines,
                          std::int32_t scale, std::uint32_t colour) {
  const RgbaImage source = rasterise(font, lines, font.size, scale, colour);
  const std::int64_t r = outline_radius(scale);
  const std::int64_t w = source.width;
  const std::int64_t h = source.height;
  RgbaImage out;
  out.width = static_cast<std::uint32_t>(w + 2 * r);
  out.height = static_cast<std::uint32_t>(h + 2 * r);
  out.pixels.assign(std::size_t{out.width} * out.height * 4, 0);
  // Coordinates outside the source count as transparent, so the search below can run past its
  // edges.
  const auto alpha = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return source.pixels[static_cast<std::size_t>((y * w + x) * 4 + 3)];
  };
  const std::uint32_t rgb[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
  for (std::int64_t y = 0; y < out.height; ++y) {
    for (std::int64_t x = 0; x < out.width; ++x) {
      // The output is r pixels larger on each side, so source pixel (0, 0) lands at (r, r).
      const std::uint32_t e = alpha(x - r, y - r);
      std::uint32_t o = e;
      for (std::int64_t dy = -r; dy <= r; ++dy) {
        for (std::int64_t dx = -r; dx <= r; ++dx) {
          // The band is the strongest alpha within a disc, not a square, which keeps its corners
          // round.
          if (dx * dx + dy * dy <= r * r) o = std::max(o, alpha(x - r + dx, y - r + dy));
        }
      }
      // Skipping empty pixels also keeps the division below from dividing by zero.
      if (o == 0) continue;
      std::uint8_t* p = out.pixels.data() + (y * out.width + x) * 4;
      // This is the letter laid over black, stored with unmultiplied colour: e = 128, o = 255 and
      // a channel of 200 give 100. As o is at least e, the result never exceeds the channel.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(e * rgb[k] / o);
      p[3] = static_cast<std::uint8_t>(o);
    }
  }
  return out;
}

}  // namespace pagefont
