// The page font: measuring, pictures of lines, the speech outline, and the
// breaking of marked-up texts into lines and pages.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tqview/src/ui/text/page_font.hpp"
#include "tqview/src/ui/text/page_layout.hpp"

namespace {

// Built on the first call and kept for the whole run, so the tests that take &serif() hold a
// pointer that stays valid. The 9 given here becomes the face's own height; measure and rasterise
// take a size of their own with each call.
const PageFont& serif() {
  static const PageFont font = *pagefont::make(pagefont::FaceFile::Serif, 9.0F);
  return font;
}

// The speech tests use this face. render_outlined takes no size, so the 11 given here decides how
// large its letters are.
const PageFont& sans() {
  static const PageFont font = *pagefont::make(pagefont::FaceFile::Sans, 11.0F);
  return font;
}

// Pixels are four bytes each with alpha last, in rows without padding: at width 10, pixel (2, 1)
// has its alpha at (10 + 2) * 4 + 3 = 51. Widening y first keeps the product out of 32 bits. The
// caller must keep x and y inside the picture.
std::uint8_t alpha_at(const RgbaImage& p, std::uint32_t x, std::uint32_t y) {
  return p.pixels[(std::size_t{y} * p.width + x) * 4 + 3];
}

std::uint32_t opaque_count(const RgbaImage& p) {
  std::uint32_t n = 0;
  for (std::size_t i = 3; i < p.pixels.size(); i += 4) n += p.pixels[i] != 0 ? 1 : 0;
  return n;
}

// Widths in 1/64 pixel as the page layout measures them.
std::int64_t width64(const std::string& s) {
  // Rounded up after the scaling, not before, so a text is never taken for narrower than it is:
  // 10.01 pixels become 640.64 and then 641 units.
  return static_cast<std::int64_t>(std::ceil(pagefont::measure(serif(), s, 9.0F) * 64.0F));
}

// Drops the byte offsets of each page, so that a test can compare the broken lines alone.
std::vector<std::vector<std::string>> lines_of(const std::vector<TextPage>& pages) {
  std::vector<std::vector<std::string>> out;
  for (const TextPage& p : pages) out.push_back(p.lines);
  return out;
}

// Page heights are given in 1/64 pixel, unlike widths, which are whole pixels: this is 15,625
// pixels.
constexpr std::uint64_t kTall = 1'000'000;  // a page no text here fills

}  // namespace

TEST(PageFontFaces, BothEmbeddedFacesParseWithHeightEqualToTheirSize) {
  for (const auto& [font, size] : {std::pair{&serif(), 9.0F}, std::pair{&sans(), 11.0F}}) {
    const PageMetrics m = pagefont::metrics(*font);
    EXPECT_FLOAT_EQ(m.height, size);
    // Lines set one advance apart must not overlap, and an ascent strictly below the height leaves
    // room for descenders.
    EXPECT_GE(m.line_advance, m.height);
    EXPECT_GT(m.ascent, 0.0F);
    EXPECT_LT(m.ascent, m.height);
  }
}

TEST(PageFontMeasure, IsLinearInThePixelSizeAndAddsUpOverCharacters) {
  EXPECT_FLOAT_EQ(pagefont::measure(serif(), "", 9.0F), 0.0F);
  const float w9 = pagefont::measure(serif(), "Hello", 9.0F);
  EXPECT_GT(w9, 0.0F);
  EXPECT_NEAR(pagefont::measure(serif(), "Hello", 18.0F), 2.0F * w9, 1e-3F);
  // No kerning between a letter and a space: the parts add up.
  EXPECT_NEAR(pagefont::measure(serif(), "ab ab", 9.0F),
              2.0F * pagefont::measure(serif(), "ab", 9.0F) + pagefont::measure(serif(), " ", 9.0F),
              1e-3F);
}

TEST(PageFontMeasure, AppliesTheFacesPairKerning) {
  // Both faces kern "AV" tighter than the two letters set apart.
  for (const PageFont* font : {&serif(), &sans()}) {
    const float apart = pagefont::measure(*font, "A", 20.0F) + pagefont::measure(*font, "V", 20.0F);
    // The margin of a tenth of a pixel keeps float rounding alone from passing as kerning.
    EXPECT_LT(pagefont::measure(*font, "AV", 20.0F), apart - 0.1F);
  }
}

TEST(PageFontMeasure, AMissingCharacterTakesGlyphZerosAdvance) {
  // U+E000 is a private-use character neither face maps.
  const float missing = pagefont::measure(serif(), "\xEE\x80\x80", 9.0F);
  EXPECT_GT(missing, 0.0F);
  // A second private-use character, U+F001, must be exactly as wide as the first, which shows that
  // the width comes from one shared glyph and not from the character.
  EXPECT_FLOAT_EQ(pagefont::measure(serif(), "\xEF\x80\x81", 9.0F), missing);
}

TEST(PageFontRasterise, AnEmptyListIsTransparentThreeWideAndTheSizePlusTwoHigh) {
  // The heights are size times scale plus 2: 9 * 2 + 2 = 20 and 11 * 3 + 2 = 35. The last case
  // asks the 9-pixel face for size 11, so the size passed in must win over the face's own.
  for (const auto& [size, scale, height] :
       {std::tuple{9.0F, 1, 11U}, std::tuple{9.0F, 2, 20U}, std::tuple{11.0F, 3, 35U}}) {
    const RgbaImage p = pagefont::rasterise(serif(), {}, size, scale, 0xFFFFFF);
    EXPECT_EQ(p.width, 3U);
    EXPECT_EQ(p.height, height);
    EXPECT_EQ(opaque_count(p), 0U);
  }
}

TEST(PageFontRasterise, SizesThePictureByTheWidestLineAndTheLineAdvance) {
  const std::vector<std::string> lines = {"Short", "A longer line", "x"};
  const RgbaImage p = pagefont::rasterise(serif(), lines, 9.0F, 2, 0x102030);
  // The picture is drawn at size times scale, so the widest line is measured at 9 * 2 = 18.
  // Measuring at 9 and doubling could round up differently.
  const float widest = pagefont::measure(serif(), "A longer line", 18.0F);
  EXPECT_EQ(p.width, static_cast<std::uint32_t>(std::ceil(widest)) + 2);
  const PageMetrics m = pagefont::metrics_at(serif(), 18.0F);
  // Three lines need two advances and one full height, since nothing follows the last line.
  EXPECT_EQ(p.height, static_cast<std::uint32_t>(std::ceil(2 * m.line_advance + 18.0F)) + 2);
}

TEST(PageFontRasterise, InkTakesTheColourAndLeavesEveryOtherPixelClear) {
  const RgbaImage p = pagefont::rasterise(serif(), {"Ink", "", "ink"}, 9.0F, 2, 0x142638);
  std::uint32_t inked = 0;
  for (std::size_t i = 0; i < p.pixels.size(); i += 4) {
    if (p.pixels[i + 3] == 0) {
      // A clear pixel must have zero colour bytes too, not just zero alpha.
      EXPECT_EQ(p.pixels[i] | p.pixels[i + 1] | p.pixels[i + 2], 0);
      continue;
    }
    ++inked;
    // The lowest byte of the colour number goes into the first byte of the pixel. Soft edges carry
    // the full colour as well: only alpha tells the coverage, and the colour isn't multiplied by
    // it.
    EXPECT_EQ(p.pixels[i], 0x38);
    EXPECT_EQ(p.pixels[i + 1], 0x26);
    EXPECT_EQ(p.pixels[i + 2], 0x14);
  }
  // Without a least amount of ink, a blank picture would pass the loop above.
  EXPECT_GT(inked, 20U);
  // The empty middle line leaves its band clear: no ink between the first
  // line's descent and the third line's ascent.
  const PageMetrics m = pagefont::metrics_at(serif(), 18.0F);
  const auto top = static_cast<std::uint32_t>(m.line_advance + 18.0F);
  const auto bottom = static_cast<std::uint32_t>(2 * m.line_advance);
  for (std::uint32_t y = top; y < bottom; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) EXPECT_EQ(alpha_at(p, x, y), 0) << x << "," << y;
  }
}

TEST(PageFontOutline, RadiusFollowsTheScale) {
  for (const auto& [scale, radius] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 2},
                                      std::pair{4, 2}, std::pair{5, 3}, std::pair{6, 4}}) {
    EXPECT_EQ(pagefont::outline_radius(scale), radius) << scale;
  }
}

TEST(PageFontOutline, BandsTheLettersInBlackAndKeepsTheirColourInside) {
  // The ends of the radius table: a band of 1 pixel and one of 4.
  for (const std::int32_t scale : {1, 6}) {
    const RgbaImage plain = pagefont::rasterise(sans(), {"Hi!"}, sans().size, scale, 0xFFFFFF);
    const RgbaImage out = pagefont::render_outlined(sans(), {"Hi!"}, scale, 0xFFFFFF);
    const std::uint32_t r = static_cast<std::uint32_t>(pagefont::outline_radius(scale));
    // Asserted, not just expected, because the loops below find the matching plain pixel by this
    // margin.
    ASSERT_EQ(out.width, plain.width + 2 * r);
    ASSERT_EQ(out.height, plain.height + 2 * r);
    std::uint32_t black = 0;
    for (std::uint32_t y = 0; y < out.height; ++y) {
      for (std::uint32_t x = 0; x < out.width; ++x) {
        const std::uint8_t* o = out.pixels.data() + (std::size_t{y} * out.width + x) * 4;
        // The outlined picture is shifted by r: with r = 4, its pixel (10, 7) is the plain
        // picture's (6, 3). The coordinates are unsigned, so x >= r has to be tested before x - r
        // is formed.
        const bool inside = x >= r && y >= r && x - r < plain.width && y - r < plain.height;
        const std::uint8_t e = inside ? alpha_at(plain, x - r, y - r) : 0;
        // Every letter pixel keeps at least its own alpha; full ink stays white.
        EXPECT_GE(o[3], e);
        if (e == 255) EXPECT_EQ(o[0], 255);
        if (o[3] != 0 && e == 0) ++black;  // the band alone
        if (o[3] != 0 && e == 0) EXPECT_EQ(o[0] | o[1] | o[2], 0);
      }
    }
    EXPECT_GT(black, 0U) << scale;
  }
}

TEST(PageFontOutline, ReachesExactlyTheRadiusFromTheLetters) {
  // At scale 6 the band is 4 pixels: a pixel 4 away from ink is covered,
  // one 5 away in a straight line is not.
  const RgbaImage out = pagefont::render_outlined(sans(), {"l"}, 6, 0xFFFFFF);
  // The width stands for "no ink found", one past the last column. Were both pictures blank, the
  // two widths would differ by twice the radius and the final comparison would fail.
  std::uint32_t first_column = out.width;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      if (alpha_at(out, x, y) != 0) first_column = std::min(first_column, x);
    }
  }
  // Drawn at the face's own size, the one render_outlined uses, or the columns couldn't be
  // compared.
  const RgbaImage plain = pagefont::rasterise(sans(), {"l"}, sans().size, 6, 0xFFFFFF);
  std::uint32_t ink_column = plain.width;
  for (std::uint32_t y = 0; y < plain.height; ++y) {
    for (std::uint32_t x = 0; x < plain.width; ++x) {
      if (alpha_at(plain, x, y) != 0) ink_column = std::min(ink_column, x);
    }
  }
  // The letters move 4 right in the larger picture and the band reaches 4
  // back out: the first inked column is the same.
  EXPECT_EQ(first_column, ink_column);
}

// The markup table: widths 0 (no limit) unless given.
struct LayoutCase {
  const char* name;
  std::string text;
  bool book;
  // The lines expected on each page. An empty list means no page at all, while {{""}} means one
  // page holding one empty line.
  std::vector<std::vector<std::string>> pages;
};

TEST(PageLayout, MarkupBecomesLinesAndPages) {
  // A caret or return inside a line turns into a space, so "a b^c\rd" reads "a b c d". The last
  // row shows that a star at the very end opens no empty page.
  const std::vector<LayoutCase> cases = {
      {"empty text", "", true, {}},
      {"newline, star and tilde end lines", "a\nb~c", false, {{"a", "b", "c"}}},
      {"star ends only the line outside books", "a*b", false, {{"a", "b"}}},
      {"star ends the page in books", "a*b", true, {{"a"}, {"b"}}},
      {"percent and tab indent, also at a line start", "%a\tb", false, {{"    a    b"}}},
      {"spaces, returns and carets are dropped at a line start",
       " \r^a b^c\rd",
       false,
       {{"a b c d"}}},
      {"blanks before a break are dropped", "a   \nb", false, {{"a", "b"}}},
      {"a trailing indent is dropped", "a%", false, {{"a"}}},
      {"a blank-only text is one empty line", "   ", false, {{""}}},
      {"empty lines between breaks stay", "a\n\nb", true, {{"a", "", "b"}}},
      {"text after the last star starts a page", "a*", true, {{"a"}}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(lines_of(pagefont::layout_pages(serif(), c.text, 0, kTall, c.book)), c.pages)
        << c.name;
  }
}

TEST(PageLayout, WordsMoveToTheNextLineWhenTheyPassTheWidth) {
  // Rounds up to whole pixels: 641 units give (641 + 63) / 64 = 11.
  const std::uint32_t width =
      static_cast<std::uint32_t>((width64("alpha beta") + 63) / 64);  // fits exactly
  const auto pages = pagefont::layout_pages(serif(), "alpha beta gamma", width, kTall, false);
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"alpha beta", "gamma"}));
  // One unit of 1/64 pixel less and "beta" goes down too.
  const auto tight = pagefont::layout_pages(serif(), "alpha beta", width - 1, kTall, false);
  // The width counts whole pixels, so the second layout is one pixel narrower. For a text of 641
  // units that leaves 10 pixels, or 640 units, one too few.
  if (width64("alpha beta") > std::int64_t{width - 1} * 64) {
    EXPECT_EQ(tight[0].lines, (std::vector<std::string>{"alpha", "beta"}));
  }
}

TEST(PageLayout, AWordWiderThanTheLineIsCutByCharactersAndNeverLost) {
  const std::string word = "Antidisestablishmentarianism";
  const std::uint32_t width = 30;
  const auto pages = pagefont::layout_pages(serif(), word, width, kTall, false);
  ASSERT_EQ(pages.size(), 1U);
  std::string joined;
  for (const std::string& line : pages[0].lines) {
    // An empty line would mean a cut that took no character.
    EXPECT_FALSE(line.empty());
    // Each line fits, or is a single character.
    if (line.size() > 1) EXPECT_LE(width64(line), width * 64) << line;
    joined += line;
  }
  EXPECT_EQ(joined, word);
  EXPECT_GT(pages[0].lines.size(), 2U);
}

TEST(PageLayout, ACharacterWiderThanThePageStillTakesALineOfItsOwn) {
  // Nothing fits in one pixel, yet each line has to take a character, or the cutting would never
  // advance.
  const auto pages = pagefont::layout_pages(serif(), "WWW", 1, kTall, false);
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"W", "W", "W"}));
}

TEST(PageLayout, AnIndentStaysInFrontOfACutWord) {
  const auto pages = pagefont::layout_pages(serif(), "%WWWWWWWW", 20, kTall, false);
  ASSERT_FALSE(pages.empty());
  // Four spaces and the first letter: the indent must not be left behind on a line by itself.
  EXPECT_EQ(pages[0].lines[0].substr(0, 5), "    W");
}

TEST(PageLayout, PagesHoldTheLinesTheirHeightAllowsAndRecordTheirSlices) {
  const PageMetrics m = pagefont::metrics(serif());
  // The fraction is cut off: a height of 9 pixels is 576 units.
  const auto h = static_cast<std::uint64_t>(m.height * 64.0F);
  const auto a = static_cast<std::uint64_t>(m.line_advance * 64.0F);
  const std::string text = "one\ntwo\nthree\nfour\nfive";
  // Exactly three lines: height + 2 advances; one unit less holds two.
  const auto three = pagefont::layout_pages(serif(), text, 0, h + 2 * a, true);
  EXPECT_EQ(lines_of(three),
            (std::vector<std::vector<std::string>>{{"one", "two", "three"}, {"four", "five"}}));
  EXPECT_EQ(three[0].begin, 0U);
  // Offsets count bytes, breaks included: 4 for "one", 4 for "two" and 6 for "three". The next
  // page begins where this one ends, so the slices leave no gap.
  EXPECT_EQ(three[0].end, 14U);  // through the newline after "three"
  EXPECT_EQ(three[1].begin, 14U);
  EXPECT_EQ(three[1].end, text.size());
  const auto two = pagefont::layout_pages(serif(), text, 0, h + 2 * a - 1, true);
  // Five lines at two a page: 2, 2 and 1.
  EXPECT_EQ(two.size(), 3U);
  // A page too low for even one line still takes one.
  EXPECT_EQ(pagefont::layout_pages(serif(), text, 0, 0, true).size(), 5U);
}

TEST(PageLayout, OutsideBooksANewPageSkipsLeadingWhiteSpace) {
  const PageMetrics m = pagefont::metrics(serif());
  const auto one_line = static_cast<std::uint64_t>(m.height * 64.0F);
  const auto plain = pagefont::layout_pages(serif(), "a\n   \n b", 0, one_line, false);
  EXPECT_EQ(lines_of(plain), (std::vector<std::vector<std::string>>{{"a"}, {"b"}}));
  // The skipping runs over the blank line and its break as well, up to the "b" at byte 7. In a
  // book the blank line keeps a page of its own.
  EXPECT_EQ(plain[1].begin, 7U);
  const auto book = pagefont::layout_pages(serif(), "a\n   \n b", 0, one_line, true);
  EXPECT_EQ(lines_of(book), (std::vector<std::vector<std::string>>{{"a"}, {""}, {"b"}}));
}

TEST(PageLayout, SlicesEndOnCharacterBoundaries) {
  // Two-byte characters cut one at a time at a tiny width.
  const std::string text = "\xC3\xA9\xC3\xA9\xC3\xA9";
  const PageMetrics m = pagefont::metrics(serif());
  const auto pages =
      pagefont::layout_pages(serif(), text, 1, static_cast<std::uint64_t>(m.height * 64.0F), true);
  ASSERT_EQ(pages.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    // One pixel of width gives each character its own line, and the height gives each line its own
    // page. The slices are bytes 0 to 2, 2 to 4 and 4 to 6; a cut by single bytes would split a
    // character.
    EXPECT_EQ(pages[i].begin, 2 * i);
    EXPECT_EQ(pages[i].end, 2 * i + 2);
    EXPECT_EQ(pages[i].lines, (std::vector<std::string>{"\xC3\xA9"}));
  }
}

TEST(PageLayout, SpeechPagesHoldFiveLinesAtTheSpeechWidth) {
  // The four widths agree with 17.6 times the size, rounded to the nearest pixel: 158.4 gives 158
  // and 193.6 gives 194.
  EXPECT_EQ(pagefont::speech_width(9.0F), 158U);
  EXPECT_EQ(pagefont::speech_width(11.0F), 194U);
  EXPECT_EQ(pagefont::speech_width(13.0F), 229U);
  EXPECT_EQ(pagefont::speech_width(16.0F), 282U);
  // One digit a line, so the width never breaks anything and the page height alone decides.
  const std::string text = "1\n2\n3\n4\n5\n6\n7";
  const auto pages =
      pagefont::layout_pages(sans(), text, 194, pagefont::speech_page_height(sans()), false);
  EXPECT_EQ(lines_of(pages),
            (std::vector<std::vector<std::string>>{{"1", "2", "3", "4", "5"}, {"6", "7"}}));
}

TEST(PageLayout, AHugeWordIsCutInLinearTime) {
  // A script's text of one 200,000-character word: every line measures only
  // what it holds.
  const std::string word(200'000, 'm');
  // The width of 123 is in pixels, while the height is 126 pixels turned into 1/64 units.
  const auto pages = pagefont::layout_pages(serif(), word, 123, 126 * 64, true);
  std::size_t total = 0;
  for (const TextPage& p : pages) {
    for (const std::string& line : p.lines) total += line.size();
  }
  // Equal totals show that no cut dropped or doubled a character.
  EXPECT_EQ(total, word.size());
}
