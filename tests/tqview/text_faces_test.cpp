// The text layer's TrueType faces: speech in the bold sans face when the
// enhanced speech text is on, drawn again at each new interface scale, and
// books and scrolls paged in the serif book face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tqview/text_fixture.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/app/overlay.hpp"
#include "tqview/src/app/settings_applied.hpp"
#include "tqview/src/ui/text/page_layout.hpp"
#include "tqview/src/ui/text/text_draw.hpp"
#include "tqview/src/ui/text/text_place.hpp"

namespace {

using text_test::TextRig;

// A rig whose speech is set in the sans face at a text size.
struct SpeechRig : TextRig {
  explicit SpeechRig(std::uint64_t size = 1) { pagefont::speech_font(layer, true, size); }
  const PageFont& face() const { return *layer.speech_font; }
  UiBark& bark_at(std::size_t i) { return std::get<UiBark>(layer.elements[i].body); }
  UiQuestion& question_at(std::size_t i) { return std::get<UiQuestion>(layer.elements[i].body); }
};

constexpr std::string_view kLongBark =
    "  The tide came in grey and slow that morning, and the fishermen stood on the quay "
    "watching the far sails turn toward the harbour. None of them spoke of the storm, nor "
    "of the ship that had not come back, nor of the lights seen on the water at night.  ";

bool any_ink(const RgbaImage& picture) {
  for (std::size_t i = 3; i < picture.pixels.size(); i += 4) {
    if (picture.pixels[i] != 0) return true;
  }
  return false;
}

TEST(SpeechFace, TheTextSizeRowsGiveTheFacesPixelSize) {
  const std::pair<std::uint64_t, float> cases[] = {{0, 9.0F},  {1, 11.0F}, {2, 13.0F},
                                                   {3, 16.0F}, {4, 16.0F}, {UINT64_MAX, 16.0F}};
  for (const auto& [index, px] : cases) {
    TextRig rig;
    pagefont::speech_font(rig.layer, true, index);
    ASSERT_TRUE(rig.layer.speech_font) << index;
    EXPECT_EQ(rig.layer.speech_font->size, px) << index;
    EXPECT_EQ(rig.layer.size_index, std::min<std::uint64_t>(index, 3));
  }
  TextRig rig;
  pagefont::speech_font(rig.layer, true, 2);
  pagefont::speech_font(rig.layer, false, 0);
  EXPECT_FALSE(rig.layer.speech_font);
  EXPECT_EQ(rig.layer.size_index, 0u);  // kept for the next time it is switched on
}

// Each page holds what layout_pages gives for the speech width and five
// lines, drawn outlined at scale 1 in the colour of the speaker's game font
// (NPC 5 speaks in font 7), and shows for the time of its own slice.
TEST(SpeechFace, ABarkIsPagedAndDrawnInTheSpeechFace) {
  SpeechRig rig;
  const auto pid = rig.waiter();
  rig.bark(pid, 5, kLongBark);
  const std::string_view text = ui::trim(kLongBark);
  const auto laid = pagefont::layout_pages(rig.face(), text, 194,
                                           pagefont::speech_page_height(rig.face()), false);
  ASSERT_GE(laid.size(), 2u);
  const std::uint32_t colour = ui::font_colour(rig.layer, 7, rig.colours);
  const UiBark& bark = rig.bark_at(0);
  ASSERT_EQ(bark.queue.size() + 1, laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const BarkPage& page = i == 0 ? bark.page : bark.queue[i - 1];
    EXPECT_TRUE(page.speech_font);
    EXPECT_EQ(page.lines, laid[i].lines) << i;
    EXPECT_LE(page.lines.size(), 5u);
    EXPECT_EQ(page.colour, colour);
    EXPECT_EQ(page.scale, 1);
    const RgbaImage want = ui::speech_picture(rig.face(), page.lines, 1, colour);
    EXPECT_EQ(page.picture.pixels, want.pixels) << i;
    const std::size_t slice =
        ui::trim(text.substr(laid[i].begin, laid[i].end - laid[i].begin)).size();
    const bool last = i + 1 == laid.size();
    EXPECT_EQ(page.time,
              ui::from_millis(ui::page_millis(slice, false, std::nullopt, text.size(), last)));
  }
  EXPECT_TRUE(any_ink(bark.page.picture));
}

TEST(SpeechFace, WithTheOptionOffBarksKeepTheGameFonts) {
  TextRig rig;
  pagefont::speech_font(rig.layer, false, 3);
  rig.bark(rig.waiter(), 5, kLongBark);
  const auto& bark = std::get<UiBark>(rig.layer.elements[0].body);
  EXPECT_FALSE(bark.page.speech_font);
  EXPECT_TRUE(bark.page.lines.empty());
}

TEST(SpeechFace, AnEmptyBarkStillHasOnePage) {
  SpeechRig rig;
  const auto pid = rig.waiter();
  rig.bark(pid, 1, "   ");
  EXPECT_TRUE(rig.bark_at(0).queue.empty());
  EXPECT_TRUE(rig.bark_at(0).page.speech_font);
  rig.run_ms(2900);
  EXPECT_EQ(rig.answer(pid), 0);
}

// Numbered replies in the colours of game fonts 0 and 8, the bullet list
// with a real bullet in those of fonts 6 and 5.
TEST(SpeechFace, RepliesTakeTheFaceABulletAndTheirFontsColours) {
  SpeechRig rig;
  rig.ask(rig.waiter(), {" YES ", "NO"});
  const UiQuestion& q = rig.question_at(0);
  ASSERT_EQ(q.numbered.size(), 2u);
  ASSERT_EQ(q.bullets.size(), 2u);
  struct Case {
    const ReplyPicture& reply;
    std::string line;
    std::uint32_t normal_font;
    std::uint32_t highlight_font;
  };
  const Case cases[] = {{q.numbered[0], "1. YES", 0, 8},
                        {q.numbered[1], "2. NO", 0, 8},
                        {q.bullets[0], "\u2022 YES", 6, 5}};
  for (const Case& c : cases) {
    EXPECT_TRUE(c.reply.speech_font) << c.line;
    EXPECT_EQ(c.reply.lines, std::vector<std::string>{c.line});
    const std::uint32_t normal = ui::font_colour(rig.layer, c.normal_font, rig.colours);
    const std::uint32_t high = ui::font_colour(rig.layer, c.highlight_font, rig.colours);
    EXPECT_EQ(c.reply.colour, normal) << c.line;
    EXPECT_EQ(c.reply.highlight_colour, high) << c.line;
    EXPECT_EQ(c.reply.normal.pixels,
              ui::speech_picture(rig.face(), c.reply.lines, 1, normal).pixels);
    EXPECT_EQ(c.reply.highlighted.pixels,
              ui::speech_picture(rig.face(), c.reply.lines, 1, high).pixels);
  }
}

// The first draw at scale 3 makes the bark's page and the replies again at
// that scale, so that they are as large as before in interface pixels but
// sharp; a bark placed at scale 1 keeps its place in interface pixels.
TEST(SpeechFace, PicturesAreDrawnAgainAtANewInterfaceScale) {
  SpeechRig rig;
  rig.bark(rig.waiter(), 666, "Hello there, traveller.");
  rig.ask(rig.waiter(), {"YES", "NO"});
  const BarkPage before = rig.bark_at(0).page;
  std::vector<std::uint8_t> pixels(std::size_t{3 * 400} * 3 * 300 * 4);
  Canvas canvas = *canvas::make(pixels, 3 * 400, 3 * 300);
  TextView view;
  view.width = 400;
  view.height = 300;
  ui::draw(rig.layer, canvas, 3, view);
  const BarkPage& page = rig.bark_at(0).page;
  EXPECT_EQ(page.scale, 3);
  EXPECT_EQ(page.picture.pixels, ui::speech_picture(rig.face(), page.lines, 3, page.colour).pixels);
  EXPECT_GT(page.picture.width, 2 * before.picture.width);
  const auto rect = ui::bark_anchor(rig.bark_at(0), view);
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->w, static_cast<std::int32_t>(before.picture.width), 4);
  const ReplyPicture& reply = rig.question_at(1).numbered[0];
  EXPECT_EQ(reply.scale, 3);
  EXPECT_EQ(reply.normal.pixels,
            ui::speech_picture(rig.face(), reply.lines, 3, reply.colour).pixels);
  // The bark is drawn unscaled at three times its interface place.
  const std::size_t at = (std::size_t{3} * rect->y * canvas.width + 3 * rect->x) * 4;
  bool inked = false;
  for (std::int32_t y = 0; y < 3 * rect->h && !inked; ++y) {
    for (std::int32_t x = 0; x < 3 * rect->w && !inked; ++x) {
      inked = pixels[at + (std::size_t(y) * canvas.width + x) * 4 + 3] != 0;
    }
  }
  EXPECT_TRUE(inked);
}

// With the huge size the classic rows are floor(16 × 194 / 11) × 160 / 194
// = 232 pixels wide, and rows are as far apart as the first reply is high.
TEST(SpeechFace, ClassicRowsFollowTheTextSize) {
  SpeechRig rig(3);
  rig.layer.classic_replies = true;
  rig.ask(rig.waiter(), {"Perhaps later", "Not today", "Farewell, friend"});
  const UiQuestion& q = rig.question_at(0);
  const auto width = [&](std::size_t i) {
    return static_cast<std::int32_t>(q.bullets[i].normal.width);
  };
  // Two replies pass the bitmap fonts' 160 but fit in 232; the third does not.
  ASSERT_GT(width(0) + 4 + width(1), 160);
  ASSERT_LE(width(0) + 4 + width(1), 232);
  ASSERT_GT(width(0) + 4 + width(1) + 4 + width(2), 232);
  std::vector<std::uint8_t> pixels(std::size_t{640} * 400 * 4);
  Canvas canvas = *canvas::make(pixels, 640, 400);
  TextView view;
  view.width = 640;
  view.height = 400;
  ui::draw(rig.layer, canvas, 1, view);
  const auto& r = rig.question_at(0).reply_rects;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].y, r[0].y);
  EXPECT_EQ(r[1].x, r[0].x + width(0) + 4);
  EXPECT_EQ(r[2].y, r[0].y + static_cast<std::int32_t>(q.bullets[0].normal.height));
  EXPECT_EQ(r[2].x, r[0].x);
}

// The overlay is drawn at the interface scale while speech is set in the
// sans face, since its pictures are made at the screen's scale.
TEST(SpeechFace, TheOverlayIsSharpWhileTheSpeechFaceIsInUse) {
  App a;
  a.view.interface_scale = 3;
  a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
  EXPECT_EQ(draw::overlay_scale(a), 1u);
  pagefont::speech_font(*a.services.text, true, 1);
  EXPECT_EQ(draw::overlay_scale(a), 3u);
}

TEST(SpeechFace, TheSettingsChooseTheFaceTheSizeAndTheReplyStyle) {
  App a;
  a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
  settings::Settings s;
  s.speech_font = true;
  s.speech_size = 2;
  s.classic_text = true;
  startup::apply_settings(a, s);
  ASSERT_TRUE(a.services.text->speech_font);
  EXPECT_EQ(a.services.text->speech_font->size, 13.0F);
  EXPECT_TRUE(a.services.text->classic_replies);
  s.speech_font = false;
  startup::apply_settings(a, s);
  EXPECT_FALSE(a.services.text->speech_font);
}

TEST(BookFace, BooksAndScrollsArePagedInTheBookFace) {
  struct Case {
    std::uint8_t kind;
    std::uint32_t width;
    std::uint64_t height;
  };
  const Case cases[] = {{0, 123, 126}, {1, 204, 115}};
  const std::string text =
      "%The Blade of Mirrow^\n\nForged in the north, its edge never dulled. "
      "Three lords carried it and none of them died in bed.*A second page~with a break.*"
      "  And a third, kept as it is in a book.";
  for (const Case& c : cases) {
    TextRig rig;
    ASSERT_TRUE(rig.layer.book_font);
    rig.read(rig.waiter(), c.kind, text);
    const auto& r = std::get<UiReadable>(rig.layer.elements[0].body);
    EXPECT_FALSE(r.game_font);
    EXPECT_TRUE(r.pictures.empty());  // made when first drawn
    const auto laid =
        pagefont::layout_pages(*rig.layer.book_font, text, c.width, c.height * 64, true);
    ASSERT_EQ(r.page_lines.size(), laid.size()) << int(c.kind);
    ASSERT_GE(laid.size(), 3u);
    for (std::size_t i = 0; i < laid.size(); ++i) EXPECT_EQ(r.page_lines[i], laid[i].lines);
    EXPECT_EQ(r.page_lines[0][0].substr(0, 4), "    ");  // "%" is an indent
  }
}

TEST(BookFace, SignsKeepTheirGameFontsAndABookWithoutTheFaceFallsBackToOne) {
  TextRig rig;
  rig.read(rig.waiter(), 2, "HERE LIES*SOMEONE");
  EXPECT_TRUE(std::get<UiReadable>(rig.layer.elements[0].body).game_font);
  rig.layer.book_font.reset();
  rig.read(rig.waiter(), 0, "A BOOK");
  const auto& book = std::get<UiReadable>(rig.layer.elements[1].body);
  EXPECT_TRUE(book.game_font);
  EXPECT_EQ(book.pictures.size(), 1u);
}

// Each page becomes a picture when drawn, so a script's endless book stops
// at the layer's page limit.
TEST(BookFace, AHugeBookIsCutAtThePageLimit) {
  TextRig rig;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Page*";
  rig.read(rig.waiter(), 0, text);
  EXPECT_EQ(std::get<UiReadable>(rig.layer.elements[0].body).page_lines.size(), ui::kMaxPages);
}

}  // namespace
