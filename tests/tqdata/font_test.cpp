/*
 * Checks the path from text to picture: characters to glyph numbers, glyph widths to line breaks,
 * and lines to RGBA pixels. Most tests build their fonts in memory from solid rectangles, so that
 * widths, heights and colours can be worked out by hand. The last three take fonts from flex
 * archives instead, and check that they can be drawn, that identical data is shared and that
 * decoding stops at a budget.
 */
#include "tqdata/src/font.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/hostile_writer.hpp"

namespace {

using Lines = std::vector<std::string>;

// A glyph of w x h pixels of one value, hotspot at (x_offset, y_offset).
Frame glyph(std::uint32_t w, std::uint32_t h, std::uint8_t value, std::int32_t x_offset = 0,
            std::int32_t y_offset = 0) {
  // The mask of ones makes the whole rectangle opaque, so a transparent pixel in a rendered
  // picture is one that no glyph covered.
  Frame f;
  f.width = w;
  f.height = h;
  f.pixels.assign(std::size_t{w} * h, value);
  f.mask.assign(std::size_t{w} * h, 1);
  f.x_offset = x_offset;
  f.y_offset = y_offset;
  return f;
}

// A font of `frames` glyphs, each 4 wide and 8 high, except the ones given.
Shape font_of(std::size_t frames, const std::vector<std::pair<std::size_t, Frame>>& special = {}) {
  // Each default glyph is filled with its own number as the palette index and has its hotspot on
  // row 7. The replacements go in afterwards by unchecked index, so their numbers must be below
  // `frames`.
  Shape s;
  for (std::size_t g = 0; g < frames; ++g)
    s.frames.push_back(glyph(4, 8, static_cast<std::uint8_t>(g), 0, 7));
  for (const auto& [g, f] : special) s.frames[g] = f;
  return s;
}

FontSet set_of(std::vector<Shape> fonts) {
  FontSet set;
  for (Shape& f : fonts) set.fonts.push_back(std::make_shared<const Shape>(std::move(f)));
  return set;
}

TEST(Font, MapsCharactersToGlyphs) {
  // ASCII characters keep their number, the upper half follows code page 437, and a character
  // without a glyph becomes the question mark, 63.
  EXPECT_EQ(font::glyph_of(U'A'), 65u);
  EXPECT_EQ(font::glyph_of(U'\u00C7'), 128u);  // first of the upper half
  EXPECT_EQ(font::glyph_of(U'\u00A0'), 255u);  // last of the upper half
  EXPECT_EQ(font::glyph_of(U'\u20AC'), 63u);   // the euro sign is not there
  std::size_t pos = 0;
  EXPECT_EQ(font::next_code_point("\xE2\x82\xAC", pos), U'\u20AC');
  EXPECT_EQ(pos, 3u);
  pos = 0;
  // C0 80 is an overlong form of NUL, which UTF-8 forbids. Only the first byte is consumed, so
  // decoding goes on at the second.
  EXPECT_EQ(font::next_code_point("\xC0\x80", pos), U'\uFFFD');
  EXPECT_EQ(pos, 1u);
}

TEST(Font, AdvanceFallsBackToGlyph110ThenSix) {
  const Frame empty;
  // In font 0 the empty 'A' borrows the width 5 of glyph 110. In font 1 glyph 110 is empty too,
  // and font 2 has only 100 frames and so no glyph 110; both end at the fixed width 6.
  const FontSet fonts =
      set_of({font_of(200, {{65, empty}, {66, glyph(9, 8, 1)}, {110, glyph(5, 8, 1)}}),
              font_of(200, {{65, empty}, {110, empty}}), font_of(100, {{65, empty}})});
  EXPECT_EQ(font::text_width(fonts, 0, "AB"), 5u + 9u);
  EXPECT_EQ(font::text_width(fonts, 1, "A"), 6u);
  EXPECT_EQ(font::text_width(fonts, 2, "A"), 6u);
  EXPECT_EQ(font::text_width(fonts, 2, "\xC3\x87"), 6u);  // glyph 128 past the frames
  EXPECT_EQ(font::text_width(fonts, 7, "abc"), 18u);      // a missing font
  EXPECT_EQ(font::text_width(fonts, 0, ""), 0u);
  EXPECT_EQ(font::text_width(fonts, 0, "\xE2\x82\xAC"), font::text_width(fonts, 0, "?"));
}

TEST(Font, LineHeightAddsThePerFontAdjustment) {
  // The tallest glyph is 9 high while the others are 8, so the heights below are 9 + 4 for font
  // 10, 9 - 1 for font 0 and 9 + 0 for font 4. Eleven copies are needed for index 10 to exist.
  Shape nine = font_of(3, {{1, glyph(4, 9, 1)}});
  std::vector<Shape> fonts(11, nine);
  const FontSet set = set_of(fonts);
  EXPECT_EQ(font::line_height(set, 10), 13u);
  EXPECT_EQ(font::line_height(set, 0), 8u);
  EXPECT_EQ(font::line_height(set, 4), 9u);
  const FontSet none;
  EXPECT_EQ(font::line_height(none, 3), 11u);
  EXPECT_EQ(font::line_height(none, 11), 16u);
  EXPECT_EQ(font::max_y_offset(set, 0), 7);
  EXPECT_EQ(font::max_y_offset(none, 0), 0);
}

TEST(Font, WrapBreaksBetweenWordsAndKeepsEmptyParagraphs) {
  const FontSet fonts = set_of({font_of(128)});  // every character 4 wide
  EXPECT_EQ(font::wrap(fonts, 0, "a  b", 1000), (Lines{"a b"}));
  EXPECT_EQ(font::wrap(fonts, 0, "\n", 1000), (Lines{"", ""}));
  // The word is 8 * 4 = 32 wide against a limit of 8, yet wrap leaves it whole; layout, tested
  // further down, cuts such a word.
  EXPECT_EQ(font::wrap(fonts, 0, "enormous", 8), (Lines{"enormous"}));
  // "aa bb" is 5 * 4 = 20 wide and just fits, so a line may be exactly as wide as the limit.
  EXPECT_EQ(font::wrap(fonts, 0, "aa bb cc", 20), (Lines{"aa bb", "cc"}));
}

// One call of layout and its result. A limit of 0 means none, and `next` is the byte offset in the
// text where the following page would start, past the mark that ended the line.
struct LayoutCase {
  const char* name;
  std::string text;
  std::uint32_t max_width;
  std::uint32_t max_height;
  bool skip_tabs;
  Lines lines;
  std::size_t next;
};

TEST(Font, LayoutFollowsTheGamesMarks) {
  const FontSet fonts = set_of({font_of(128)});  // 4 wide, 8 high, line height 7
  // A width of 12 holds three characters. Two lines take 2 * 7 = 14, but a page of 14 gets one
  // line and a page of 15 gets two, so the height limit must be greater than the lines' sum,
  // unlike the width limit.
  const std::vector<LayoutCase> cases = {
      {"star ends a line", "Hello*World", 0, 0, false, {"Hello", "World"}, 11},
      {"newline at the end", "abc\n", 0, 0, false, {"abc", ""}, 4},
      {"tab kept", "\tab", 0, 0, false, {"    ab"}, 3},
      {"tab skipped", "%ab", 0, 0, true, {"ab"}, 3},
      {"inner spaces kept, outer dropped", "  a  b  ", 0, 0, false, {"a  b"}, 8},
      {"overflow moves the word", "aa bb", 12, 0, false, {"aa", "bb"}, 5},
      {"lone word is cut", "abcdefg", 12, 0, false, {"abc", "def", "g"}, 7},
      {"page ends by height", "a*b*c", 0, 14, false, {"a"}, 2},
      {"two lines fit", "a*b*c", 0, 15, false, {"a", "b"}, 4},
      {"tiny page still has a line", "a*b", 0, 1, false, {"a"}, 2},
      // A cut line is not the end of the text, so an empty line follows it.
      {"cut keeps at least one character", "ab", 1, 0, false, {"a", "b", ""}, 2},
  };
  for (const auto& c : cases) {
    const FontLayout out = font::layout(fonts, 0, c.text, c.max_width, c.max_height, c.skip_tabs);
    EXPECT_EQ(out.lines, c.lines) << c.name;
    EXPECT_EQ(out.next, c.next) << c.name;
  }
}

// Entry i is the opaque grey (i, i, i), so a colour byte read from a picture is the palette index
// of the glyph that drew it.
Palette grey_palette() {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    p.rgba[4 * i] = p.rgba[4 * i + 1] = p.rgba[4 * i + 2] = static_cast<std::uint8_t>(i);
    p.rgba[4 * i + 3] = 255;
  }
  return p;
}

// Points at the four RGBA bytes of a pixel inside the image. Nothing checks the coordinates, and
// the image must outlive the pointer.
const std::uint8_t* pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels.data() + 4 * (std::size_t{y} * image.width + x);
}

TEST(Font, RenderParagraphPlacesGlyphsByHotspotOnBaselines) {
  // 'A' is 2x3 with its hotspot at (1, 2), 'B' 3x1 with it at (0, 0); font 4
  // has no line adjustment, so the line height is the tallest glyph, 3.
  std::vector<Shape> fonts(
      5, font_of(128, {{65, glyph(2, 3, 200, 1, 2)}, {66, glyph(3, 1, 100, 0, 0)}}));
  // The filler glyphs are 8 high with their hotspot on row 7 and would raise both the line height
  // and the baseline, so they are emptied.
  for (auto& f : fonts) {
    for (std::size_t g = 0; g < 128; ++g) {
      if (g != 65 && g != 66) f.frames[g] = Frame{};
    }
  }
  const FontSet set = set_of(fonts);
  const RgbaImage image = *font::render_paragraph(set, 4, {"AB", "B"}, grey_palette(), 0, false);
  EXPECT_EQ(image.width, 5u);   // 2 + 3
  EXPECT_EQ(image.height, 6u);  // H 3 + L 3
  // Baseline 0 is at y = max y offset = 2; 'A' lands at x -1..0, rows 0..2.
  EXPECT_EQ(pixel(image, 0, 0)[0], 200);
  EXPECT_EQ(pixel(image, 0, 2)[3], 255);
  // The hotspot moves 'A' one column left: its first column falls outside the picture and its
  // second lands on x 0, which leaves x 1 clear.
  EXPECT_EQ(pixel(image, 1, 0)[3], 0);
  EXPECT_EQ(pixel(image, 2, 2)[0], 100);  // 'B' at pen 2, baseline row 2
  EXPECT_EQ(pixel(image, 0, 5)[0], 100);  // second line, baseline 5
  const RgbaImage none = *font::render_paragraph(set, 4, {}, grey_palette(), 0, false);
  EXPECT_EQ(none.width, 1u);
  EXPECT_EQ(none.height, 3u);
  const RgbaImage centred = *font::render_paragraph(set, 4, {"B"}, grey_palette(), 8, true);
  // The pen starts at (8 - 3) / 2 = 2.
  EXPECT_EQ(pixel(centred, 1, 2)[3], 0);
  EXPECT_EQ(pixel(centred, 2, 2)[0], 100);
  EXPECT_EQ(pixel(centred, 4, 2)[0], 100);
  EXPECT_EQ(pixel(centred, 5, 2)[3], 0);
}

TEST(Font, RenderLinesUsesABoxAndTintsBrightInk) {
  Palette palette = grey_palette();
  // The channels add up to 121 here and to 120 in the other colour. Only this one takes the tint,
  // so the pair pins the boundary between them.
  const std::uint8_t bright[4] = {40, 40, 41, 255};
  const std::uint8_t dull[4] = {40, 40, 40, 255};
  std::copy(bright, bright + 4, palette.rgba.begin() + 4 * 1);
  std::copy(dull, dull + 4, palette.rgba.begin() + 4 * 2);
  const FontSet set = set_of({font_of(128, {{65, glyph(1, 2, 1, 5, 5)}, {66, glyph(1, 2, 2)}})});
  const RgbaImage image =
      *font::render_lines(set, 0, {"AB"}, palette, std::array<std::uint8_t, 3>{9, 8, 7}, false);
  // Hotspots are ignored; the pitch is 1 + the tallest of A, g, W, y and |.
  EXPECT_EQ(image.width, 2u + 2u);
  // 'g', 'W', 'y' and '|' are filler glyphs 8 high, so the pitch is 1 + 8 = 9; the other 2 are the
  // border of one pixel on either side.
  EXPECT_EQ(image.height, 9u + 2u);
  EXPECT_EQ(Bytes(pixel(image, 1, 1), pixel(image, 1, 1) + 4), (Bytes{9, 8, 7, 255}));
  EXPECT_EQ(Bytes(pixel(image, 2, 1), pixel(image, 2, 1) + 4), (Bytes{40, 40, 40, 255}));
  EXPECT_EQ(pixel(image, 0, 0)[3], 0);
}

// A font of tall glyphs and a long text ask for more than any picture may
// hold; the picture is refused before anything is allocated.
TEST(Font, RefusesTextPicturesPastThePictureLimit) {
  const FontSet set = set_of({font_of(128, {{65, glyph(4096, 4096, 1)}})});
  const std::vector<std::string> lines(100, "AAAAAAAAAA");
  const auto boxed = font::render_lines(set, 0, lines, grey_palette(), std::nullopt, false);
  ASSERT_FALSE(boxed);
  // Ten glyphs of 4096 and the border give 10 * 4096 + 2 = 40962; a hundred lines of pitch 4097
  // give 409700 + 2 = 409702.
  EXPECT_EQ(boxed.error().message, "text picture 40962x409702 is too large");
  const auto paragraph = font::render_paragraph(set, 0, lines, grey_palette(), 0, false);
  ASSERT_FALSE(paragraph);
  EXPECT_TRUE(paragraph.error().is_bad());
}

TEST(Font, FixtureFontsRenderPrintableAscii) {
  auto archive = flex::parse(support::fixture_font_archive());
  ASSERT_TRUE(archive);
  const FontSet fonts = font::fonts_from_flex(*archive);
  ASSERT_EQ(fonts.fonts.size(), support::fixture_font::kCount);
  EXPECT_TRUE(fonts.fonts[support::fixture_font::kEmpty]->frames.empty());
  std::string ascii;
  for (char c = ' '; c <= '~'; ++c) ascii.push_back(c);
  for (const std::uint32_t f : {support::fixture_font::kSmall, support::fixture_font::kLarge}) {
    const RgbaImage image =
        *font::render_text(fonts, f, font::wrap(fonts, f, ascii, 200), grey_palette());
    std::size_t inked = 0;
    // Starting at 3 in steps of 4 visits the alpha bytes alone, so this counts the pixels that
    // were drawn.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) inked += image.pixels[i] != 0;
    EXPECT_GT(inked, 500u) << f;
  }
}

TEST(Font, FontsFromTheSameBytesShareOneShape) {
  auto archive = flex::parse(support::flex_of_rows(support::capped_shape(), 1000));
  ASSERT_TRUE(archive);
  const FontSet fonts = font::fonts_from_flex(*archive);
  ASSERT_EQ(fonts.fonts.size(), 1000u);
  EXPECT_EQ(fonts.fonts[0]->frames.size(), 2u);
  // Equal pointers, not just equal contents, show that the thousand fonts hold one decoded shape.
  for (const ShapeRef& f : fonts.fonts) EXPECT_EQ(f.get(), fonts.fonts[0].get());
}

TEST(Font, GlyphsPastTheArchivesBudgetAreEmptyAndListed) {
  support::FlexWriter flex;
  const Bytes capped = support::capped_shape();
  // Five separate copies are written here, unlike the shared bytes of the test above, so each one
  // draws on the archive's budget and the first four use it up.
  for (int k = 0; k < 5; ++k) flex.add(capped);
  auto archive = flex::parse(flex.build());
  ASSERT_TRUE(archive);
  const FontSet fonts = font::fonts_from_flex(*archive);
  for (std::size_t f = 0; f < 4; ++f) {
    EXPECT_EQ(fonts.fonts[f]->frames.size(), 2u);
    EXPECT_TRUE(fonts.fonts[f]->refused.empty());
  }
  const Shape& last = *fonts.fonts[4];
  // Refused glyphs stay in the list as empty frames, so the glyph numbers do not shift.
  ASSERT_EQ(last.frames.size(), 2u);
  EXPECT_TRUE(last.frames[0].empty());
  EXPECT_TRUE(last.frames[1].empty());
  ASSERT_EQ(last.refused.size(), 2u);
  EXPECT_EQ(last.refused[1], (shape::Refusal{1, shape::Limit::ArchivePlanes, 4096, 4096}));
  // An empty glyph has the default advance, as a missing one does.
  EXPECT_EQ(font::advance(fonts, 4, 0), 6u);
}

}  // namespace
