// The fixture game's fonts: the pixel face drawn in the sizes and colours
// that each font of the interface wants, and the film's capitals.
#include "tests/support/fixture_film.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/pixel_face.hpp"

namespace support {

namespace {

namespace face = pixel_face;

struct FontLook {
  std::uint32_t ascent = 8;  // rows down to the baseline row, which it counts
  std::uint32_t descent = 2;
  std::uint8_t ink = fixture_font::kInk;
  bool edge = true;   // a dark shadow right of and below the ink
  bool bold = false;  // every column of ink drawn twice as wide
  std::uint32_t space = 3;
};

// The glyph trimmed to its ink, one column of spacing (the shadow's) after
// it. The baseline is the hotspot row: the letters stand on it, or on the
// shadow's row above it when the font has a shadow.
FramePicture glyph(char c, const FontLook& look) {
  const std::string_view rows = face::glyph(c);
  const std::uint32_t height =
      rows.size() > face::kColumns * face::kRows ? look.ascent + look.descent : look.ascent;
  if (rows.empty()) {
    FramePicture space = FramePicture::blank(look.space, look.ascent);
    space.y_offset = static_cast<std::int16_t>(look.ascent - 1);
    return space;
  }
  const auto [first, last] = face::inked_columns(rows);
  const std::uint32_t bold = look.bold ? 1 : 0;
  FramePicture p = FramePicture::blank(last - first + bold + 1, height);
  p.y_offset = static_cast<std::int16_t>(look.ascent - 1);
  const std::uint32_t top = look.ascent - face::kRows - (look.edge ? 1 : 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] != '#') continue;
    const auto x = static_cast<std::uint32_t>(i % face::kColumns) - first;
    const auto y = top + static_cast<std::uint32_t>(i / face::kColumns);
    for (std::uint32_t b = 0; b <= bold; ++b) p.set(x + b, y, look.ink);
  }
  if (!look.edge) return p;
  for (std::uint32_t y = p.height - 1; y > 0; --y) {
    for (std::uint32_t x = p.width - 1; x > 0; --x) {
      const bool ink_above =
          p.mask[(y - 1) * p.width + x - 1] != 0 && p.pixels[(y - 1) * p.width + x - 1] == look.ink;
      if (ink_above && p.mask[y * p.width + x] == 0) p.set(x, y, fixture_font::kEdge);
    }
  }
  return p;
}

// A frame for every code up to the last accented letter; the codes between
// without a glyph are empty.
Bytes font_shape(const FontLook& look) {
  ShapeWriter s;
  const auto last = static_cast<unsigned char>(face::accented_codes().back());
  for (std::uint32_t c = 0; c <= last; ++c) {
    if (c >= 32 && (c <= 126 || !face::glyph(static_cast<char>(c)).empty())) {
      s.add(glyph(static_cast<char>(c), look), Compression::Runs);
    } else {
      s.add_empty();
    }
  }
  return s.build();
}

}  // namespace

Bytes fixture_font_archive() {
  namespace f = fixture_font;
  FlexWriter flex;
  flex.set(f::kSmall, font_shape({}));
  flex.set(f::kLarge, font_shape({.ascent = 12, .descent = 3, .bold = true, .space = 6}));
  flex.set(f::kLabel, font_shape({.ink = f::kDark, .edge = false}));
  flex.set(f::kReplyLit, font_shape({.ascent = 9, .ink = f::kYellow, .space = 4}));
  flex.set(f::kFilm, film_font_shape());
  flex.set(f::kVillager, font_shape({.ascent = 9, .ink = f::kCyan, .space = 4}));
  flex.set(f::kSpeech, font_shape({.ascent = 9, .space = 4}));
  for (std::uint32_t n : {f::kPlaque, f::kGrave})
    flex.set(n, font_shape({.ascent = 9, .ink = f::kDark, .edge = false, .space = 4}));
  flex.set(f::kStats, font_shape({.ink = f::kDark, .edge = false}));
  return flex.build();
}

}  // namespace support
