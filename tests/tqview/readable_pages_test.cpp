// Readables over the game: the gump centred with its pages, a book's cover
// and page corners, the darkened fallback without art, the page pictures
// kept per interface scale, and the demo game's book against its golden
// picture.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/golden.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/text/cover.hpp"
#include "tqview/src/ui/text/page_layout.hpp"
#include "tqview/src/ui/text/readable_pages.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace {

using golden::Overlay;
using PagePixel = golden::Pixel;

// The demo game's gumps, read as the player reads them.
MenuArt fixture_art() {
  static const MenuArt loaded = [] {
    support::TempDir dir;
    support::write_fixture_shapes(dir.path());
    const Palette palette = *palette::parse(support::fixture_palette_file());
    return *art::load(dir.path(), palette);
  }();
  return loaded;
}

std::shared_ptr<const PageFont> book_font() {
  static const auto font = std::make_shared<const PageFont>(
      *pagefont::make(pagefont::FaceFile::Serif, pagefont::kBookSize));
  return font;
}

// A book or scroll as the text layer lays it out.
UiReadable book_font_readable(ReadableKind kind, std::string_view text) {
  UiReadable r;
  r.kind = kind;
  const bool book = kind == ReadableKind::Book;
  r.gump_shape = static_cast<std::uint16_t>(book ? support::fixture_gump::kBook
                                                 : support::fixture_gump::kScroll);
  r.box_w = book ? 123 : 204;
  r.box_h = book ? 126 : 115;
  r.origins = book ? std::vector<UiPoint>{{9, 5}, {150, 5}} : std::vector<UiPoint>{{22, 29}};
  if (book) r.corners = {{6, 140}, {278, 140}};
  for (TextPage& page : pagefont::layout_pages(*book_font(), text, r.box_w, r.box_h * 64, true)) {
    r.page_lines.push_back(std::move(page.lines));
  }
  return r;
}

// A book of `pages` pages, one word each.
UiReadable book_of(std::size_t pages) {
  std::string text;
  for (std::size_t i = 0; i < pages; ++i) text += fmt::format("Page{}*", i + 1);
  UiReadable r = book_font_readable(ReadableKind::Book, text);
  EXPECT_EQ(r.page_lines.size(), pages);
  return r;
}

UiLayer layer_with(std::vector<UiReadable> readables) {
  UiLayer layer;
  layer.book_font = book_font();
  for (UiReadable& r : readables) layer.elements.push_back(UiElement{std::move(r)});
  return layer;
}

UiReadable& readable(UiLayer& layer, std::size_t i) {
  return std::get<UiReadable>(layer.elements[i].body);
}

constexpr PagePixel kTransparent{0, 0, 0, 0};
// The flap's paper halfway along the fold, where it covers fully.
constexpr PagePixel kFlapPaper{229, 202, 159, 255};

// Where the centre of a corner's flap lies for a corner point.
std::pair<std::uint32_t, std::uint32_t> flap_pixel(std::int32_t x, std::int32_t y, bool left) {
  return {static_cast<std::uint32_t>(left ? x + 7 : x - 8), static_cast<std::uint32_t>(y - 8)};
}

}  // namespace

TEST(BookCover, ShadesBelowRightAndCoversTheBookInLeather) {
  Overlay o(120, 100);
  const ScreenRect book{20, 20, 60, 40};
  cover::draw_cover(o.canvas, 1, book);
  // Right of the cover, inside the shadow's box: 45 % black over nothing.
  EXPECT_EQ(o.at(86, 40), (PagePixel{0, 0, 0, 115}));
  // Below the shadow and left of its reach: untouched.
  EXPECT_EQ(o.at(50, 72), kTransparent);
  EXPECT_EQ(o.at(11, 40), kTransparent);
  // Inside: opaque brown leather, lighter at the top than at the bottom.
  const PagePixel top = o.at(50, 25);
  const PagePixel bottom = o.at(50, 55);
  EXPECT_EQ(top[3], 255);
  EXPECT_GT(top[0], top[1]);
  EXPECT_GT(top[1], top[2]);
  EXPECT_GT(int{top[0]} + top[1] + top[2], int{bottom[0]} + bottom[1] + bottom[2]);
}

TEST(BookCover, ScalesWithTheInterfaceScale) {
  Overlay one(120, 100);
  Overlay two(240, 200);
  cover::draw_cover(one.canvas, 1, {20, 20, 60, 40});
  cover::draw_cover(two.canvas, 2, {20, 20, 60, 40});
  EXPECT_EQ(two.at(173, 81), (PagePixel{0, 0, 0, 115}));  // the shadow at twice the place
  EXPECT_EQ(two.at(22, 80), kTransparent);
  EXPECT_EQ(two.at(100, 50)[3], 255);
}

TEST(PageCorner, DarkensThePageUnderTheFlapAndDrawsThePaperFlap) {
  for (const bool left : {true, false}) {
    Overlay o(40, 40, {255, 255, 255, 255});
    cover::shade_corner(o.canvas, 1, 20, 30, left);
    // At the corner point the page is 18 % darker under a full pixel.
    EXPECT_EQ(o.at(left ? 20 : 19, 29), (PagePixel{205, 205, 205, 255})) << left;
    const auto [fx, fy] = flap_pixel(20, 30, left);
    EXPECT_EQ(o.at(fx, fy), kFlapPaper) << left;
    // Outside its 13 × 13 square nothing changes.
    EXPECT_EQ(o.at(left ? 34 : 5, 25), (PagePixel{255, 255, 255, 255})) << left;
    EXPECT_EQ(o.at(left ? 19 : 20, 25), (PagePixel{255, 255, 255, 255})) << left;
    EXPECT_EQ(o.at(left ? 25 : 15, 30), (PagePixel{255, 255, 255, 255})) << left;
  }
}

TEST(ReadablePages, ABookIsCentredWithItsGumpPositionRecorded) {
  MenuArt art = fixture_art();
  UiLayer layer = layer_with({book_of(4)});
  Overlay o(400, 220);
  ui::draw_readables(layer, o.canvas, &art, 1, 400, 220);
  const UiReadable& r = readable(layer, 0);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.gump_pos, (UiPoint{57, 37}));  // (400 − 286) / 2, (220 − 146) / 2
  EXPECT_EQ(r.cache_scale, 1);
  EXPECT_EQ(r.pictures.size(), 4U);
  // The cover shows beyond the gump's left edge.
  EXPECT_EQ(o.at(54, 100)[3], 255);
}

TEST(ReadablePages, CornersShowOnlyWhereAClickTurnsThePage) {
  struct Case {
    const char* name;
    std::size_t pages;
    std::uint64_t first;
    bool back, forward;
  };
  const Case cases[] = {
      {"first spread", 6, 0, false, true}, {"middle spread", 6, 2, true, true},
      {"last spread", 6, 4, true, false},  {"last spread of an odd count", 5, 4, true, false},
      {"one spread", 2, 0, false, false},
  };
  MenuArt art = fixture_art();
  for (const Case& c : cases) {
    UiReadable book = book_of(c.pages);
    book.first_page = c.first;
    UiLayer layer = layer_with({std::move(book)});
    Overlay o(400, 220);
    ui::draw_readables(layer, o.canvas, &art, 1, 400, 220);
    const auto [bx, by] = flap_pixel(57 + 6, 37 + 140, true);
    const auto [fx, fy] = flap_pixel(57 + 278, 37 + 140, false);
    EXPECT_EQ(o.at(bx, by) == kFlapPaper, c.back) << c.name;
    EXPECT_EQ(o.at(fx, fy) == kFlapPaper, c.forward) << c.name;
  }
}

TEST(ReadablePages, AScrollHasNeitherCoverNorCorners) {
  MenuArt art = fixture_art();
  UiLayer layer = layer_with({book_font_readable(
      ReadableKind::Scroll, "A scroll of many words that runs on. * And a second page.")});
  Overlay o(300, 200);
  ui::draw_readables(layer, o.canvas, &art, 1, 300, 200);
  const UiReadable& r = readable(layer, 0);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.gump_pos, (UiPoint{26, 20}));
  EXPECT_EQ(o.at(24, 100), kTransparent);  // where a cover would reach
  EXPECT_EQ(o.at(26, 100)[3], 255);        // the sheet's edge
  // Only the first page is drawn: ink lies inside the text box at (48, 49).
  bool ink = false;
  for (std::uint32_t y = 49; y < 49 + 20; ++y) {
    for (std::uint32_t x = 48; x < 48 + 100; ++x) ink = ink || o.at(x, y)[0] < 150;
  }
  EXPECT_TRUE(ink);
}

TEST(ReadablePages, WithoutArtTheTextSitsOnADarkenedRectangle) {
  UiLayer layer = layer_with({book_of(4)});
  Overlay o(400, 220);
  ui::draw_readables(layer, o.canvas, nullptr, 1, 400, 220);
  // m = 150 + 123, l = 5, f = 126: the text at (63, 44), the backdrop from
  // (55, 38), 289 × 143.
  EXPECT_EQ(o.at(55, 38), (PagePixel{0, 0, 0, 170}));
  EXPECT_EQ(o.at(343, 180), (PagePixel{0, 0, 0, 170}));
  EXPECT_EQ(o.at(54, 38), kTransparent);
  EXPECT_EQ(o.at(55, 37), kTransparent);
  EXPECT_EQ(o.at(344, 180), kTransparent);
  EXPECT_EQ(o.at(343, 181), kTransparent);
  // No cover and no corners: the forward corner's flap is not there.
  const auto [fx, fy] = flap_pixel(63 + 278, 39 + 140, false);
  EXPECT_NE(o.at(fx, fy), kFlapPaper);
  EXPECT_FALSE(readable(layer, 0).drawn);
  // A gump shape the art lacks falls back the same way.
  MenuArt art = fixture_art();
  UiLayer missing = layer_with({book_of(4)});
  readable(missing, 0).gump_shape = 300;
  Overlay p(400, 220);
  ui::draw_readables(missing, p.canvas, &art, 1, 400, 220);
  EXPECT_EQ(p.pixels, o.pixels);
}

TEST(ReadablePages, AScaleChangeRemakesThePagePictures) {
  MenuArt art = fixture_art();
  UiLayer layer = layer_with({book_of(3)});
  Overlay one(400, 220);
  ui::draw_readables(layer, one.canvas, &art, 1, 400, 220);
  const std::uint32_t height_at_1 = readable(layer, 0).pictures[0].height;
  Overlay again(400, 220);
  ui::draw_readables(layer, again.canvas, &art, 1, 400, 220);
  EXPECT_EQ(readable(layer, 0).pictures[0].height, height_at_1);
  Overlay two(800, 440);
  ui::draw_readables(layer, two.canvas, &art, 2, 400, 220);
  const UiReadable& r = readable(layer, 0);
  EXPECT_EQ(r.cache_scale, 2);
  ASSERT_EQ(r.pictures.size(), 3U);
  EXPECT_GT(r.pictures[0].height, 2 * height_at_1 - 4);
}

TEST(ReadablePages, ASecondReadableWaitsForTheFirst) {
  MenuArt art = fixture_art();
  UiLayer layer = layer_with({book_of(2), book_font_readable(ReadableKind::Scroll, "later")});
  layer.elements.insert(layer.elements.begin(), UiElement{UiToast{}});
  Overlay o(400, 220);
  ui::draw_readables(layer, o.canvas, &art, 1, 400, 220);
  EXPECT_TRUE(readable(layer, 1).drawn);
  EXPECT_FALSE(readable(layer, 2).drawn);
  EXPECT_TRUE(readable(layer, 2).pictures.empty());
  layer.elements.erase(layer.elements.begin() + 1);
  ui::draw_readables(layer, o.canvas, &art, 1, 400, 220);
  EXPECT_TRUE(readable(layer, 1).drawn);
}

TEST(ReadablePages, AGameFontReadableIsDrawnEnlargedAtItsOrigin) {
  MenuArt art = fixture_art();
  UiReadable sign;
  sign.kind = ReadableKind::Plaque;
  sign.game_font = true;
  sign.gump_shape = 0;  // the fixture's 80 × 60 window
  sign.origins = {{30, 20}};
  RgbaImage picture;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = {9, 8, 7, 255, 0, 0, 0, 0};
  sign.pictures = {picture};
  UiLayer layer = layer_with({std::move(sign)});
  Overlay o(200, 160);
  ui::draw_readables(layer, o.canvas, &art, 2, 100, 80);
  // Gump at (10, 10); the picture at (40, 30), a 2 × 2 block a pixel.
  EXPECT_EQ(o.at(80, 60), (PagePixel{9, 8, 7, 255}));
  EXPECT_EQ(o.at(81, 61), (PagePixel{9, 8, 7, 255}));
  EXPECT_NE(o.at(82, 60), (PagePixel{9, 8, 7, 255}));
}

// The frame loop draws the open book into the overlay it uploads: the same
// pixels as the book drawn alone over the window's 640 × 400 interface
// pixels at scale 2, with the menu art set to that scale.
TEST(ReadableOnScreen, TheFrameLoopDrawsTheOpenBookIntoTheOverlay) {
  frame_test::FrameRig rig;
  rig.a.view.interface_scale = 2;
  rig.a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
  rig.a.screens.menu_art = fixture_art();
  const Bytes text = text_test::bytes("The Blade of Mirrow*Forged in the north.*A third page.");
  ui::handle_event(rig.a, GameEvent{GameEvent::Readable{0, 0, 0, 0, text}});
  UiLayer alone = *rig.a.services.text;
  rig.clock->advance_ms(16);
  draw::redraw(rig.a);
  const support::LayerPixels& overlay = rig.loop.presenter_log->last[1];
  ASSERT_EQ(overlay.size, (shell::PixelSize{1280, 800}));
  MenuArt art = fixture_art();
  Overlay want(1280, 800);
  ui::draw_readables(alone, want.canvas, &art, 2, 640, 400);
  EXPECT_TRUE(overlay.pixels == want.pixels);
  // The book's gump and its ink are there: (640 − 286) / 2 = 177 and
  // (400 − 146) / 2 = 127 is the gump's corner.
  EXPECT_TRUE(readable(alone, 0).drawn);
  EXPECT_EQ(readable(*rig.a.services.text, 0).gump_pos, (UiPoint{177, 127}));
  EXPECT_NE(want.at(2 * (177 + 143), 2 * (127 + 73))[3], 0);
  EXPECT_EQ(rig.a.screens.menu_art->scale, 2);
  EXPECT_FALSE(rig.a.screens.menu_art->smooth);
  rig.a.options.upscaler = 2;  // xBRZ sprites smooth the art too
  rig.clock->advance_ms(16);
  draw::redraw(rig.a);
  EXPECT_TRUE(rig.a.screens.menu_art->smooth);
}

// The demo game's book at interface scale 2, pixel for pixel. After a
// reviewed change, TQ_UPDATE_GOLDEN=1 writes the picture anew.
TEST(ReadablePagesGolden, TheDemoBookAtScaleTwo) {
  MenuArt art = fixture_art();
  UiReadable book = book_font_readable(
      ReadableKind::Book,
      "%The Harbour Ledger^\n\nOn the third day the tide brought a grey ship into the bay. "
      "Her sails were torn, and none of her crew would speak of the storm.*"
      "%The harbour master wrote her name in the ledger: Greywater. AV, WA, To, Ty.\n"
      "~The rest of this page is left blank for the reader.*"
      "A third page, not yet shown.");
  UiLayer layer = layer_with({std::move(book)});
  Overlay o(2 * 320, 2 * 180);
  ui::draw_readables(layer, o.canvas, &art, 2, 320, 180);
  golden::expect_matches(o, "readable_book_scale2.png");
}
