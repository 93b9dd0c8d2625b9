/*
 * Answers glyph, advance and kerning questions about one TrueType face in font units. The loader
 * sets up FreeType and HarfBuzz over the same bytes: FreeType supplies the vertical metrics and
 * later the outlines, HarfBuzz the widths. A kerning question goes through a cache before the pair
 * is shaped, and the pen sums kerning and advances, so the conversion to pixels happens once at
 * the end. Kerning changes the face's buffer and cache, so two threads must not measure with one
 * face at once.
 */
#include "tqview/src/ui/text/page_face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <array>

#include "tqdata/src/text.hpp"

// The null checks matter because open can fail halfway and drop a partly filled face. The face
// goes before its library, since closing the library would destroy the face too.
PageFace::~PageFace() {
  if (buffer != nullptr) hb_buffer_destroy(buffer);
  if (font != nullptr) hb_font_destroy(font);
  if (face != nullptr) FT_Done_Face(face);
  if (library != nullptr) FT_Done_FreeType(library);
}

namespace pageface {

namespace {

constexpr std::size_t kKerningCacheBound = 8192;

// Only the pair kerning: no ligature, contextual or mark feature may turn
// the two characters into other glyphs.
const std::array<hb_feature_t, 9>& kerning_features() {
  static const std::array<hb_feature_t, 9> features = [] {
    std::array<hb_feature_t, 9> f{};
    const char* names[] = {"kern",  "-liga", "-clig", "-calt", "-ccmp",
                           "-rlig", "-locl", "-mark", "-mkmk"};
    for (std::size_t i = 0; i < f.size(); ++i) hb_feature_from_string(names[i], -1, &f[i]);
    return f;
  }();
  return features;
}

std::int32_t shape_kerning(PageFace& face, char32_t first, char32_t second) {
  hb_buffer_clear_contents(face.buffer);
  const std::array<hb_codepoint_t, 2> pair{first, second};
  hb_buffer_add_codepoints(face.buffer, pair.data(), 2, 0, 2);
  // Set before the guess, which fills in only unset properties, so right-to-left letters are also
  // shaped in the order given.
  hb_buffer_set_direction(face.buffer, HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(face.buffer);
  const auto& features = kerning_features();
  hb_shape(face.font, face.buffer, features.data(), static_cast<unsigned>(features.size()));
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(face.buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(face.buffer, nullptr);
  // If shaping still merged or replaced a glyph, the positions describe something other than this
  // pair, so it counts as unkerned.
  if (count != 2 || info[0].codepoint != glyph(face, first) ||
      info[1].codepoint != glyph(face, second)) {
    return 0;
  }
  // With a plain advance of 600, a shaped advance of 550 and no offset, this gives -50.
  return pos[0].x_advance + pos[1].x_offset - advance(face, info[0].codepoint);
}

}  // namespace

ErrorResult<std::unique_ptr<PageFace>> open(std::span<const std::uint8_t> bytes) {
  auto face = std::make_unique<PageFace>();
  if (FT_Init_FreeType(&face->library) != 0) return fail(Error("the TrueType library failed"));
  if (FT_New_Memory_Face(face->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                         &face->face) != 0) {
    return fail(Error("the font does not parse"));
  }
  const FT_FaceRec_& f = *face->face;
  // unit_scale divides by this height, so a face where it is zero or negative is refused here.
  if (f.ascender - f.descender <= 0 || f.units_per_EM == 0) {
    return fail(Error("the font has no vertical metrics"));
  }
  face->ascender = f.ascender;
  face->descender = f.descender;
  face->line_gap = f.height - (f.ascender - f.descender);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* hb_face = hb_face_create(blob, 0);
  face->font = hb_font_create(hb_face);  // scaled in font units
  // The font keeps its own reference to the HarfBuzz face, and that one to the blob, so the local
  // references can go.
  hb_face_destroy(hb_face);
  hb_blob_destroy(blob);
  face->buffer = hb_buffer_create();
  return face;
}

double unit_scale(const PageFace& face, float px) {
  return static_cast<double>(px) / static_cast<double>(face.ascender - face.descender);
}

std::uint32_t glyph(const PageFace& face, char32_t c) {
  hb_codepoint_t g = 0;
  if (!hb_font_get_nominal_glyph(face.font, c, &g)) return 0;
  return g;
}

std::int32_t advance(const PageFace& face, std::uint32_t glyph) {
  return hb_font_get_glyph_h_advance(face.font, glyph);
}

std::int32_t kerning(PageFace& face, char32_t first, char32_t second) {
  const auto key = std::make_pair(first, second);
  if (const auto found = face.kerning.find(key); found != face.kerning.end()) return found->second;
  if (face.kerning.size() >= kKerningCacheBound) face.kerning.clear();
  const std::int32_t k = shape_kerning(face, first, second);
  face.kerning.emplace(key, k);
  return k;
}

void add(PageFace& face, Pen& pen, char32_t c) {
  if (pen.started) pen.units += kerning(face, pen.previous, c);
  pen.units += advance(face, glyph(face, c));
  pen.previous = c;
  pen.started = true;
}

void add(PageFace& face, Pen& pen, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) add(face, pen, text::next_code_point(text, pos));
}

}  // namespace pageface
