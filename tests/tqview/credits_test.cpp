// The credits and quotes rolls: the markup's layout, the scroll's clock,
// the drawing of a frame, and the demo game's credits rolled through the
// frame loop to their end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/credits_writer.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/golden.hpp"
#include "tqdata/src/credits.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/ui/menus/credits.hpp"
#include "tqview/src/ui/menus/credits_draw.hpp"

namespace {

using golden::Overlay;
// What the credits leave undrawn keeps this colour.
constexpr golden::Pixel kUntouched{7, 7, 7, 7};

// Font 6 has glyphs 6 wide and font 8 glyphs 8 wide, solid blocks.
Bytes block_font(std::uint32_t width, std::uint32_t height) {
  // The 128 frames give each ASCII code a glyph of its own, so the width of a text depends only on
  // its length.
  support::ShapeWriter s;
  for (std::uint32_t c = 0; c < 128; ++c) s.add(support::FramePicture::solid(width, height, 200));
  return s.build();
}

FontSet roll_fonts() {
  // Only entries 6 and 8 are filled, the two fonts these layouts draw with. The archive is built
  // and then parsed, so the fonts arrive through flex::parse as bytes from a file would.
  support::FlexWriter flex;
  flex.set(6, block_font(6, 8));
  flex.set(8, block_font(8, 12));
  return font::fonts_from_flex(*flex::parse(flex.build()));
}

Palette grey_palette() {
  // Colour index i becomes opaque grey i, so a glyph of index 200 comes out as grey 200.
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) p.rgba[i * 4 + c] = static_cast<std::uint8_t>(i);
    p.rgba[i * 4 + 3] = 255;
  }
  return p;
}

// A placed item as the layout gives it: y, x, and the picture's width or,
// for a rule, the rule's width with no picture.
struct Placed {
  std::int32_t y = 0;
  std::int32_t x = 0;
  std::int32_t width = 0;
  bool rule = false;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placed& p) {
  return os << (p.rule ? "rule" : "text") << " at (" << p.x << ", " << p.y << ") w " << p.width;
}

std::vector<Placed> placed(const CreditsRoll& roll) {
  std::vector<Placed> out;
  for (const CreditsItem& i : roll.items) {
    // The optional image tells the two kinds apart: an item with one is text and takes its width
    // from the picture, an item without one is a rule and takes its width from the item's own
    // field.
    out.push_back(i.image ? Placed{i.y, i.x, static_cast<std::int32_t>(i.image->width), false}
                          : Placed{i.y, i.x, i.width, true});
  }
  return out;
}

std::vector<std::int32_t> heading_ys(const CreditsRoll& roll) {
  std::vector<std::int32_t> out;
  for (const CreditsHeading& h : roll.headings) out.push_back(h.y);
  return out;
}

// The renderer's box around n glyphs: one pixel each side.
constexpr std::int32_t w6(std::int32_t n) { return 6 * n + 2; }
constexpr std::int32_t w8(std::int32_t n) { return 8 * n + 2; }
// The left edge that centres a picture in the 256-pixel column. Four glyphs of font 8 are 34 wide
// with their border, so they start at (256 - 34) / 2 = 111.
constexpr std::int32_t centred(std::int32_t w) { return (256 - w) / 2; }

// One row of the layout table. `quotes` picks the gap left after a line, `total` is the roll's
// expected height with the last gap included, and `what` names the row when it fails.
struct LayoutCase {
  const char* what;
  bool quotes;
  std::vector<std::string> lines;
  std::vector<Placed> items;
  std::vector<std::int32_t> headings;
  std::int32_t total;
};

// Expected heights are built from pictures the renderer really makes, so the table checks the
// spacing and not the font's line height. A star inside a line starts a new part directly below,
// with no gap: "&Name*Role" puts Role at h8, and the 24 pixels come once, after the whole line.
TEST(CreditsLayout, TheMarkupPlacesEachPart) {
  const FontSet fonts = roll_fonts();
  const Palette pal = grey_palette();
  // The height of one line's picture in each font, as the renderer makes it.
  const auto h6 = static_cast<std::int32_t>(font::render_text(fonts, 6, {"A"}, pal)->height);
  const auto h8 = static_cast<std::int32_t>(font::render_text(fonts, 8, {"A"}, pal)->height);
  // A wrapped text is one picture holding both lines, so its height is measured as such and not
  // taken to be twice h8.
  const auto h8x2 = static_cast<std::int32_t>(font::render_text(fonts, 8, {"A", "A"}, pal)->height);
  // The wrapping case splits this into two words of 15. Together with the space they need 31 * 8 =
  // 248 pixels, past 224, while one word needs 120, so the picture is two lines high and w8(15)
  // wide.
  const std::string long_text(30, 'w');  // 240 pixels in font 8: past 224
  // The first heading is recorded at y 0 and takes no space, even when text comes before it, as
  // the last row shows. A later heading is recorded where the cursor stands and pushes what
  // follows down by 160: after "Text" the cursor is at h6 + 24, so "+Two" goes there and "More"
  // goes to h6 + 24 + 160. Rules are centred as text is: 24 wide starts at (256 - 24) / 2 = 116,
  // and the widest, 192, at 32. A rule lies 3 pixels down and takes 7 in height before the usual
  // gap.
  const LayoutCase cases[] = {
      {"a lone heading", false, {"+Only"}, {}, {0}, 0},
      {"plain text", false, {"Plain"}, {{0, 0, w6(5)}}, {}, h6 + 24},
      {"quotes leave 80", true, {"A", "B"}, {{0, 0, w6(1)}, {h6 + 80, 0, w6(1)}}, {}, 2 * h6 + 160},
      {"credits leave 24",
       false,
       {"A", "B"},
       {{0, 0, w6(1)}, {h6 + 24, 0, w6(1)}},
       {},
       2 * h6 + 48},
      {"empty lines add nothing", false, {"", "A", ""}, {{0, 0, w6(1)}}, {}, h6 + 24},
      {"a later heading takes 160",
       false,
       {"+One", "Text", "+Two", "More"},
       {{0, 0, w6(4)}, {h6 + 24 + 160, 0, w6(4)}},
       {0, h6 + 24},
       2 * h6 + 48 + 160},
      {"a heading stops at its star", false, {"+Head*tail", "X"}, {{0, 0, w6(1)}}, {0}, h6 + 24},
      {"name and role centred in font 8",
       false,
       {"&Name*Role"},
       {{0, centred(w8(4)), w8(4)}, {h8, centred(w8(4)), w8(4)}},
       {},
       2 * h8 + 24},
      {"} centres font 6", false, {"}Mid"}, {{0, centred(w6(3)), w6(3)}}, {}, h6 + 24},
      {"~ indents 32 and wraps at 224",
       false,
       {"~" + long_text.substr(0, 15) + " " + long_text.substr(15)},
       {{0, 32, w8(15)}},
       {},
       h8x2 + 24},
      {"@ and a later + keep the style",
       false,
       {"&A*@B*+C"},
       {{0, centred(w8(1)), w8(1)}, {h8, centred(w8(1)), w8(1)}, {2 * h8, centred(w8(1)), w8(1)}},
       {},
       3 * h8 + 24},
      {"a marker alone only sets the style",
       false,
       {"&*Bob"},
       {{0, centred(w8(3)), w8(3)}},
       {},
       h8 + 24},
      {"four & give a rule of 24", false, {"&&&&"}, {{3, 116, 24, true}}, {}, 7 + 24},
      {"a rule is at most 192", false, {"&" + std::string(40, '&')}, {{3, 32, 192, true}}, {}, 31},
      {"a leading star is a blank stretch", false, {"*Keeper"}, {{48, 0, w6(6)}}, {}, 48 + h6 + 24},
      {"an ending star adds nothing", false, {"A*"}, {{0, 0, w6(1)}}, {}, h6 + 24},
      {"a first + on a later line is a heading", false, {"A", "+B"}, {{0, 0, w6(1)}}, {0}, h6 + 24},
  };
  for (const LayoutCase& c : cases) {
    const CreditsRoll roll = credits::layout(c.quotes, c.lines, fonts, pal);
    EXPECT_EQ(placed(roll), c.items) << c.what;
    EXPECT_EQ(heading_ys(roll), c.headings) << c.what;
    EXPECT_EQ(roll.total_height, c.total) << c.what;
    EXPECT_EQ(roll.scroll, 0.0f) << c.what;
  }
}

TEST(CreditsLayout, AHostileFileNeverWrapsTheCursor) {
  // Each star is a 48-pixel blank stretch; 45 million of them pass 2^31.
  std::vector<std::string> lines(1);
  lines[0].assign(45'000'000, '*');
  lines[0] += 'X';
  const CreditsRoll roll = credits::layout(false, lines, roll_fonts(), grey_palette());
  ASSERT_EQ(roll.items.size(), 1u);
  // 45,000,000 * 48 is 2,160,000,000, above the largest 32-bit value of 2,147,483,647. The cursor
  // stops at that limit, and adding the X's height and the gap leaves the total there too instead
  // of turning it negative.
  EXPECT_EQ(roll.items[0].y, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(roll.total_height, std::numeric_limits<std::int32_t>::max());
}

// The hold is counted only after the scroll has reached the total height. For 30 pixels that is
// two seconds of scrolling, then four held, so the sixth one-second call is the first to return
// true.
TEST(CreditsClock, ScrollsFifteenPixelsASecondThenHoldsFourSeconds) {
  CreditsRoll roll;
  roll.total_height = 30;
  EXPECT_FALSE(credits::advance(roll, 1.0f));
  EXPECT_FLOAT_EQ(roll.scroll, 15.0f);
  EXPECT_FALSE(credits::advance(roll, 1.0f));
  EXPECT_FLOAT_EQ(roll.scroll, 30.0f);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(credits::advance(roll, 1.0f)) << i;
  EXPECT_FLOAT_EQ(roll.scroll, 30.0f) << "held, not scrolled";
  EXPECT_TRUE(credits::advance(roll, 1.0f));

  CreditsRoll empty;
  // 39 steps make 3.9 seconds. The last step is 0.11 and not 0.1 so that rounding in the float sum
  // can't leave it just short of four seconds.
  for (int i = 0; i < 39; ++i) EXPECT_FALSE(credits::advance(empty, 0.1f)) << i;
  EXPECT_TRUE(credits::advance(empty, 0.11f)) << "a roll of nothing ends after the hold";
}

// ---------------------------------------------------------------------------
// Drawing.

RgbaImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t grey) {
  // The buffer is filled with 255 first, and the loop overwrites only the three colour bytes, so
  // alpha stays opaque. The width is widened to size_t before the multiplication, which keeps the
  // byte count from wrapping at 32 bits.
  RgbaImage img{Bytes(std::size_t{w} * h * 4, 255), w, h};
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = img.pixels[i + 1] = img.pixels[i + 2] = grey;
  }
  return img;
}

constexpr std::array<std::uint8_t, 4> kBlack{0, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kRed{212, 48, 48, 255};
std::array<std::uint8_t, 4> grey(std::uint8_t g) { return {g, g, g, 255}; }

// An item 10 × 4 of grey 100 at roll y 0, x 8; a rule of 20 at roll y 10;
// headings of grey 150 (at 0) and 180 (at 300), 16 × 6.
CreditsRoll drawn_roll(float scroll) {
  CreditsRoll roll;
  // Fields are y, x, picture and rule width. A text item leaves the last at 0, and a rule has no
  // picture.
  roll.items.push_back({0, 8, solid(10, 4, 100), 0});
  roll.items.push_back({10, 0, std::nullopt, 20});
  roll.headings.push_back({0, solid(16, 6, 150)});
  roll.headings.push_back({300, solid(16, 6, 180)});
  roll.total_height = 400;
  roll.scroll = scroll;
  return roll;
}

TEST(CreditsDraw, TextShowsOnlyInTheBandUnderTheHeading) {
  // A 400 × 260 screen: the 320 × 200 stage at (40, 30).
  struct Case {
    float scroll;
    bool item_shown;
    std::int32_t item_y;  // on screen
  };
  // An item's screen row is the stage's top plus 200 plus its roll y minus the scroll, so it
  // enters from the bottom edge. At scroll 150 the item at y 0 is at 30 + 200 - 150 = 80; at 186
  // it is at 44, which is above the heading's rule on row 71 and must not show.
  const Case cases[] = {
      {0.0f, false, 230},  // below the stage
      {100.5f, true, 130},
      {150.0f, true, 80},
      {186.0f, false, 44},  // covered above the band
  };
  for (const Case& c : cases) {
    Overlay sc(400, 260, kUntouched);
    credits::draw(drawn_roll(c.scroll), sc.canvas, 1, 400, 260);
    // The column probed is the stage's left edge at 40, the 32 that centre a 256-wide column in
    // 320, the item's x of 8, and 2 more to land inside the picture.
    EXPECT_EQ(sc.at(40 + 32 + 8 + 2, c.item_y + 1) == grey(100), c.item_shown) << c.scroll;
    EXPECT_EQ(sc.at(0, 0), kBlack);
    // Both corners lie outside the stage. Black there, instead of kUntouched, shows that the whole
    // canvas is painted and not just the stage.
    EXPECT_EQ(sc.at(399, 259), kBlack);
    EXPECT_EQ(sc.at(40 + 64, 30 + 41), kRed) << "the heading's rule";
    EXPECT_EQ(sc.at(40 + 64 + 191, 30 + 41), kRed);
    EXPECT_EQ(sc.at(40 + 64 + 192, 30 + 41), kBlack);
    // The first heading, centred over the rule and standing on y 34.
    EXPECT_EQ(sc.at(40 + 64 + 88, 30 + 28), grey(150)) << c.scroll;
    // The heading is 16 wide over a rule of 192, so it starts (192 - 16) / 2 = 88 pixels in, and
    // column 87 is the last black one. Row 28 is its top row, 34 less its height of 6.
    EXPECT_EQ(sc.at(40 + 64 + 87, 30 + 28), kBlack);
  }
  Overlay sc(400, 260, kUntouched);
  credits::draw(drawn_roll(120.0f), sc.canvas, 1, 400, 260);
  // The rule at roll y 10 is on row 120 here. Its x is 0, so it covers columns 0 to 19 of the text
  // column and column 20 is black again.
  EXPECT_EQ(sc.at(40 + 32, 30 + 200 + 10 - 120), kRed) << "the item's rule";
  EXPECT_EQ(sc.at(40 + 32 + 19, 30 + 200 + 10 - 120), kRed);
  EXPECT_EQ(sc.at(40 + 32 + 20, 30 + 200 + 10 - 120), kBlack);
}

TEST(CreditsDraw, AHeadingTakesOverWhenItsPartReachesTheBand) {
  // The second heading is at roll y 300, and at scroll 456 it has risen to stage row 300 + 200 -
  // 456 = 44, where it takes over. A tenth of a pixel earlier the first still shows. A scroll that
  // is not a number, or is negative, also gives the first heading.
  const std::pair<float, std::uint8_t> cases[] = {
      {455.9f, 150}, {456.0f, 180}, {std::nanf(""), 150}, {-50.0f, 150}};
  for (const auto& [scroll, shown] : cases) {
    Overlay sc(320, 200, kUntouched);
    credits::draw(drawn_roll(scroll), sc.canvas, 1, 320, 200);
    EXPECT_EQ(sc.at(64 + 90, 30), grey(shown)) << scroll;
  }
}

TEST(CreditsDraw, DrawsAtTheInterfaceScale) {
  Overlay sc(640, 400, kUntouched);
  credits::draw(drawn_roll(100.0f), sc.canvas, 2, 320, 200);
  // The last two arguments of draw are the size in interface pixels, and the canvas is twice that.
  // The item's corner (40, 100) becomes (80, 200), and the added 1 probes the second device pixel
  // of the doubled one.
  EXPECT_EQ(sc.at(2 * (32 + 8) + 1, 2 * 100 + 1), grey(100));
  EXPECT_EQ(sc.at(2 * 64, 2 * 41 + 1), kRed);
  EXPECT_EQ(sc.at(639, 399), kBlack);
}

// ---------------------------------------------------------------------------
// The demo game's credits through the frame loop, on the fake clock.

struct DemoCredits : demo_test::DemoApp {
  // The base class has already written the demo game to `dir` and started it, so its files and
  // palette can be used here. The roll is only laid out into `roll`; each test copies it into
  // a.screens.credits to start it. A constructor can't use the ASSERT macros, so a missing file is
  // reported with ADD_FAILURE and leaves the roll empty.
  DemoCredits() {
    loop.window->size = {320, 200};
    a.view.interface_scale = 1;
    support::AudioRig rig = support::audio_rig({{"town", 20}, {"credits", 51}});
    a.services.audio = std::move(rig.audio);
    const auto path = gamedata::find_file(dir.path(), "STATIC/ECREDITS.DAT");
    const auto fonts_path = gamedata::find_file(dir.path(), "STATIC/TQFONTS.FLX");
    if (!path || !fonts_path) {
      ADD_FAILURE() << "the demo game has credits and fonts";
      return;
    }
    const auto bytes = gamedata::read_file(*path);
    const auto font_bytes = gamedata::read_file(*fonts_path);
    const FontSet fonts = font::fonts_from_flex(*flex::parse(*font_bytes));
    roll = credits::layout(false, gamedata::decode_credits(*bytes), fonts, game().data->palette);
  }
  // Frames of 100 ms until the roll ends or `limit` frames have passed.
  int roll_to_the_end(int limit) {
    // The frame loop clears a.screens.credits when the roll ends, which stops this loop. Each
    // frame of 100 ms scrolls 1.5 pixels. `limit` keeps a roll that never ends from hanging the
    // test.
    int frames = 0;
    while (a.screens.credits && frames < limit) {
      clock->advance_ms(100);
      draw::redraw(a);
      ++frames;
    }
    return frames;
  }
  // requested_song is an index into the song list, so the song's own number is looked up there.
  // Empty when no song is requested.
  std::optional<std::uint8_t> requested() {
    const auto& au = *a.services.audio;
    if (!au.requested_song) return std::nullopt;
    return au.songs.at(*au.requested_song).number;
  }
  CreditsRoll roll;
};

TEST(DemoCreditsRoll, ScrollsToTheEndAndBringsTheWorldBack) {
  DemoCredits d;
  ASSERT_FALSE(d.roll.headings.empty());
  ASSERT_GT(d.roll.total_height, 0);
  // The roll carries the song to go back to. Song 51 is requested below so that finding 20 at the
  // end proves a change was made.
  d.roll.song = 20;
  d.a.screens.credits = d.roll;
  audio::request_song(*d.a.services.audio, 51);
  draw::redraw(d.a);  // the first frame sets the clock going
  d.clock->advance_ms(1000);
  draw::redraw(d.a);
  ASSERT_TRUE(d.a.screens.credits);
  EXPECT_NEAR(d.a.screens.credits->scroll, 1.5f, 0.01f) << "one capped frame of 0.1 s";
  const auto ticks = d.game().clock.ticks;
  EXPECT_EQ(d.roll_to_the_end(10), 10);
  EXPECT_EQ(d.game().clock.ticks, ticks) << "the world waits under the roll";
  // Frames to scroll the whole height, plus 40 for the four-second hold, less the 10 already run.
  // With a height of 300 that is 200 + 40 - 10 = 230. The capped frame before them saves about one
  // more, which the tolerance of 2 allows for.
  const int expected = static_cast<int>(std::ceil(d.roll.total_height / 1.5)) + 40 - 10;
  const int frames = d.roll_to_the_end(expected + 5);
  EXPECT_FALSE(d.a.screens.credits);
  EXPECT_NEAR(frames, expected, 2) << "the scroll at 15 pixels a second, then 4 seconds held";
  EXPECT_EQ(d.requested(), 20) << "the song from before the credits";
  EXPECT_FALSE(d.a.screens.menu) << "no menus: the world again";
  const auto after = d.game().clock.ticks;
  d.clock->advance_ms(100);
  draw::redraw(d.a);
  EXPECT_GT(d.game().clock.ticks, after);
}

TEST(DemoCreditsRoll, EndsInTheMainMenuWhenThereAreMenus) {
  DemoCredits d;
  // Menu state and menu art are both present here, unlike in the test above, so the end of the
  // roll leads to the main menu. The large limit is only a bound.
  d.a.screens.menu = MenuState{};
  d.a.screens.menu_art = MenuArt{};
  d.a.screens.credits = d.roll;
  draw::redraw(d.a);
  d.roll_to_the_end(100'000);
  ASSERT_TRUE(d.a.screens.menu);
  EXPECT_EQ(d.a.screens.menu->kind, MenuKind::Main);
}

TEST(DemoCreditsRoll, TheOverlayShowsTheRollOnBlack) {
  DemoCredits d;
  d.a.screens.credits = d.roll;
  // At scroll 120 the start of the roll has already risen into the stage, so there is text to
  // find. The frame is marked dirty to have the overlay drawn again.
  d.a.screens.credits->scroll = 120.0f;
  d.a.frame.dirty = true;
  draw::redraw(d.a);
  const std::vector<std::uint8_t>& overlay = d.a.frame.overlay_pixels;
  ASSERT_GT(overlay.size(), 4u);
  std::size_t black = 0;
  std::size_t lit = 0;
  for (std::size_t i = 0; i + 3 < overlay.size(); i += 4) {
    const bool dark =
        overlay[i] == 0 && overlay[i + 1] == 0 && overlay[i + 2] == 0 && overlay[i + 3] == 255;
    (dark ? black : lit) += 1;
  }
  EXPECT_GT(black, overlay.size() / 4 / 2) << "mostly black";
  // The heading's rule is 192 pixels wide, so one row of it alone would not pass this count.
  EXPECT_GT(lit, 192u) << "the rule and the text";
}

}  // namespace
