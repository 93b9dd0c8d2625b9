// The words of the fixture's interface art: each reads back, letter for
// letter, with the glyphs of the dark label font, as the demo's screen
// checks read them off a screenshot.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/fixture_gumps_menu.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tqdata/src/font.hpp"
#include "tqdata/src/shape.hpp"

namespace {

using namespace support;

// Whether `text`, glyph after glyph, lies in the art frame with its top-left
// at (x0, y0): every ink pixel of a glyph is the words' ink in the frame, and
// no other pixel of the line is.
bool words_at(const Frame& art, const Shape& font, std::string_view text, std::int64_t x0,
              std::int64_t y0) {
  const auto is_ink = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= art.width || y >= art.height) return false;
    const std::size_t i = static_cast<std::size_t>(y) * art.width + static_cast<std::size_t>(x);
    return art.mask[i] != 0 && art.pixels[i] == fixture_menu::kWords;
  };
  for (const char c : text) {
    const Frame& g = font.frames.at(static_cast<unsigned char>(c));
    for (std::uint32_t y = 0; y < g.height; ++y) {
      for (std::uint32_t x = 0; x < g.width; ++x) {
        const bool ink = g.mask[std::size_t{y} * g.width + x] != 0;
        if (ink != is_ink(x0 + x, y0 + y)) return false;
      }
    }
    x0 += g.width;
  }
  return true;
}

bool reads(const Frame& art, const Shape& font, std::string_view text) {
  for (std::int64_t y = -1; y < art.height; ++y) {
    for (std::int64_t x = 0; x < art.width; ++x) {
      if (words_at(art, font, text, x, y)) return true;
    }
  }
  return false;
}

TEST(FixtureWords, TheInterfaceArtReadsBackInTheLabelFont) {
  static_assert(fixture_menu::kWords == fixture_font::kDark, "the label font's ink");
  auto fonts_flex = flex::parse(fixture_font_archive());
  auto gumps_flex = flex::parse(fixture_gump_archive());
  ASSERT_TRUE(fonts_flex && gumps_flex);
  const FontSet fonts = font::fonts_from_flex(*fonts_flex);
  const Shape& label = *font::find_font(fonts, fixture_font::kLabel);
  const ShapeArchive gumps = shape::new_archive(std::move(gumps_flex).value());
  struct Case {
    std::uint32_t gump, frame;
    std::string text;
  };
  const Case cases[] = {
      {18, 0, std::string(fixture_menu::kQuitQuestion)},
      {47, 0, "Yes"},
      {47, 1, "Yes"},
      {50, 0, "No"},
      {50, 1, "No"},
      {37, 0, "Intro"},
      {37, 3, "Load Game"},
      {37, 10, "Quit"},
      {37, 15, "Endgame"},
      {46, 0, "Entry"},
      {46, 1,
       "Entr\x82"
       "e"},
      {46, 2, "Eintrag"},
      {36, 0, "0"},
      {36, 11, "11"},
      {42, 1, "OK"},
      {43, 0, "-"},
      {44, 0, "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gump " << c.gump << " frame " << c.frame);
    const auto shape = shape::get_shape(gumps, c.gump);
    ASSERT_NE(shape, nullptr);
    ASSERT_LT(c.frame, shape->frames.size());
    EXPECT_TRUE(reads(shape->frames[c.frame], label, c.text)) << c.text;
  }
}

}  // namespace
