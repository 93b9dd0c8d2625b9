/*
 * Checks how texts are placed on the screen and how the player's input answers the scripts behind
 * them. The rigs put barks, questions and readables into a text layer, each tied to a waiting
 * process, and a test then draws, clicks, steps or picks and looks at the layer and at the
 * process's answer. Reply rectangles exist only after a draw, so tests that click or step through
 * replies draw first. Time is the rig's own clock, passed in with each click. Bark placement is
 * also compared with a plain search written out here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

#include "tests/tqview/text_fixture.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/text/answers.hpp"
#include "tqview/src/ui/text/text_draw.hpp"
#include "tqview/src/ui/text/text_place.hpp"

namespace {

using text_test::TextRig;

// The comparisons are strict, so rectangles that only share an edge do not overlap: a page
// starting at y = 240 is clear of a speaker's box that ends at 200 + 40. A rectangle without width
// still overlaps one it lies strictly inside.
bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(BarkPlacement, TakesTheGridPlaceNearestOverItsSpeaker) {
  struct Case {
    const char* what;
    UiRect anchor;
    std::vector<UiRect> occupied;
    UiPoint at;
  };
  // Cost is the distance across plus the distance down from the ideal place. In the last case the
  // place below costs 2 + 50 = 52, against 60 just right of the speaker at (320, 200) and 64 above
  // the other bark at (272, 128). The anchor without size skips the grid: y is 392 - 20 = 372, no
  // multiple of 8.
  const Case cases[] = {
      // Centred over the speaker at (300 + 10 - 40, 200 - 10) = (270, 190):
      // the nearest grid place that keeps off the speaker's box is above it.
      {"free", {300, 200, 20, 40}, {}, {272, 176}},
      {"clamped to the screen's left", {0, 100, 4, 4}, {}, {0, 80}},
      {"no size: right over the point", {320, 392, 0, 0}, {}, {280, 372}},
      // A bark already there pushes the new one off, below the speaker.
      {"avoids another bark", {300, 200, 20, 40}, {{240, 150, 140, 50}}, {272, 240}},
  };
  for (const Case& c : cases) {
    const UiPoint at = ui::choose_place(c.anchor, 80, 20, 640, 400, c.occupied);
    EXPECT_EQ(at, c.at) << c.what;
    for (const UiRect& o : c.occupied) EXPECT_FALSE(overlaps({at.x, at.y, 80, 20}, o)) << c.what;
  }
}

TEST(BarkPlacement, WhenEveryPlaceIsTakenTheNearestStill) {
  const std::vector<UiRect> everything{{0, 0, 640, 400}};
  // With the whole screen occupied each place is covered alike, so the cost alone decides and the
  // answer is that of the free case.
  const UiPoint at = ui::choose_place({300, 200, 20, 40}, 80, 20, 640, 400, everything);
  EXPECT_EQ(at, (UiPoint{272, 176}));
}

// Every grid place tested against every bark, as the rule reads.
UiPoint place_by_rule(const UiRect& a, std::int32_t d, std::int32_t h, std::int32_t width,
                      std::int32_t height, const std::vector<UiRect>& occupied) {
  // Tuples compare from the left: an uncovered place beats a covered one at any cost, then the
  // lower cost wins, then the smaller x, then the smaller y. The starting value loses to each real
  // candidate.
  std::tuple<bool, std::int64_t, std::int32_t, std::int32_t> best{true, INT64_MAX, 0, 0};
  // The max keeps column 0 as a candidate when the page is wider than the screen: 640 - 700 is
  // negative, yet x = 0 is still tried. The rows do the same for height.
  for (std::int32_t x = 0; x < std::max(1, width - d); x += 8) {
    for (std::int32_t y = 0; y < std::max(1, height - h); y += 8) {
      const UiRect r{x, y, d, h};
      // Overlapping the speaker adds 500 to the cost but does not rule the place out, unlike a
      // bark in the way, which is compared before the cost.
      const std::int64_t cost = std::abs(x - (a.x + a.w / 2 - d / 2)) +
                                std::abs(y - (a.y - h / 2)) + (overlaps(r, a) ? 500 : 0);
      bool covers = false;
      for (const UiRect& o : occupied) covers = covers || overlaps(r, o);
      best = std::min(best, std::tuple(covers, cost, x, y));
    }
  }
  return {std::get<2>(best), std::get<3>(best)};
}

// However crowded the screen, the place is the rule's: rectangles partly
// off the screen, without size, or of sizes off the grid included, pages
// without width or height or wider or taller than the screen, and as many
// barks as the layer holds.
TEST(BarkPlacement, ACrowdedScreenGivesTheRulesPlace) {
  struct Case {
    std::int32_t d, h, barks;
    int grid;  // the rectangles' edges on multiples of this, where a place just fits
  };
  const Case cases[] = {{80, 20, 0, 1},  {80, 20, 6, 1},  {37, 13, 40, 1},  {194, 55, 40, 1},
                        {80, 24, 12, 8}, {80, 24, 60, 8}, {40, 16, 120, 8}, {24, 8, 200, 8},
                        {0, 20, 40, 1},  {80, 0, 40, 8},  {0, 0, 12, 8},    {160, 40, 256, 1},
                        {9, 5, 256, 8},  {700, 30, 6, 1}, {60, 500, 6, 8}};
  // A fixed seed repeats the same rectangles on each run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (const Case& c : cases) {
    // Picks in grid units and scales back up: for a grid of 8, -160..700 becomes -20..87 and then
    // multiples of 8 from -160 to 696.
    auto on_grid = [&](int lo, int hi) { return pick(lo / c.grid, hi / c.grid) * c.grid; };
    for (int round = 0; round < 3; ++round) {
      std::vector<UiRect> occupied;
      for (int i = 0; i < c.barks; ++i)
        occupied.push_back(
            {on_grid(-160, 700), on_grid(-80, 456), on_grid(0, 200), on_grid(0, 64)});
      const UiRect anchor{pick(-20, 660), pick(-20, 420), pick(0, 30), pick(0, 50)};
      // An anchor without size is placed without a search, so the grid rule does not describe it.
      if (anchor.w == 0 && anchor.h == 0) continue;
      EXPECT_EQ(ui::choose_place(anchor, c.d, c.h, 640, 400, occupied),
                place_by_rule(anchor, c.d, c.h, 640, 400, occupied))
          << c.d << "x" << c.h << " among " << c.barks << ", round " << round;
    }
  }
}

TEST(BarkPlacement, BarksWithoutASpeakerStandOverTheBottomCentre) {
  TextRig rig;
  rig.bark(rig.waiter(), 666, "HELLO THERE");
  rig.bark(rig.waiter(), 666, "AND AGAIN");
  TextView view;
  view.width = 640;
  view.height = 400;
  ui::place_barks(rig.layer, view);
  const auto a = ui::bark_anchor(std::get<UiBark>(rig.layer.elements[0].body), view);
  const auto b = ui::bark_anchor(std::get<UiBark>(rig.layer.elements[1].body), view);
  ASSERT_TRUE(a && b);
  // No speaker in the world: centred over the bottom edge, 8 pixels up.
  EXPECT_EQ(a->x + a->w / 2, 320);
  EXPECT_EQ(a->y + a->h, 392);
  // An anchor without size takes no search: the second stands there too.
  EXPECT_EQ(b->x + b->w / 2, 320);
  EXPECT_EQ(b->y + b->h, 392);
}

TEST(BarkPlacement, ABarkWithoutAnAnchorStaysUnplacedUntilItsSpeakerShows) {
  TextRig rig;
  // Unlike 666 in the test above, item 7 gets no anchor from a view without a world.
  rig.bark(rig.waiter(), 7, "HELLO");
  TextView view;  // no world: no item has an anchor
  view.width = 640;
  view.height = 400;
  ui::place_barks(rig.layer, view);
  EXPECT_FALSE(std::get<UiBark>(rig.layer.elements[0].body).placed);
}

// Adds a 640 x 400 target with four bytes per pixel and a matching view, so that a test can run
// ui::draw and then read the rectangles it leaves in the question.
struct DrawRig : TextRig {
  DrawRig() {
    pixels.assign(std::size_t{640} * 400 * 4, 0);
    view.width = 640;
    view.height = 400;
  }
  void draw() {
    auto c = canvas::make(pixels, 640, 400);
    ASSERT_TRUE(c);
    ui::draw(layer, *c, 1, view);
  }
  // Expects the newest element to be a question: std::get throws on another kind, and the layer
  // must not be empty.
  UiQuestion& question() { return std::get<UiQuestion>(layer.elements.back().body); }
  Bytes pixels;
  TextView view;
};

TEST(ReplyLists, NumberedRepliesStandOneUnderTheOtherLowOnTheScreen) {
  DrawRig rig;
  rig.ask(rig.waiter(), {"  YES ", "NO", "PERHAPS LATER"});
  rig.draw();
  const auto& rects = rig.question().reply_rects;
  ASSERT_EQ(rects.size(), 3u);
  // The widest numbered picture sets the width of all the rectangles, and so the common left edge.
  std::int32_t width = 0;
  for (const ReplyPicture& r : rig.question().numbered)
    width = std::max(width, static_cast<std::int32_t>(r.normal.width));
  std::int32_t y = rects[0].y;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].x, (640 - width) / 2) << i;
    EXPECT_EQ(rects[i].w, width) << i;
    EXPECT_EQ(rects[i].y, y) << i;
    // The extra pixel belongs to the rectangle, so consecutive replies meet without a gap between
    // them.
    EXPECT_EQ(rects[i].h, static_cast<std::int32_t>(rig.question().numbered[i].normal.height) + 1);
    y += rects[i].h;
  }
  // After the loop y is the bottom of the list. The top stands at 400 * 5 / 8 = 250 unless the
  // list is taller than 138 pixels; one of 200 moves up to 400 - 12 - 200 = 188, keeping 12 pixels
  // free below.
  EXPECT_EQ(rects[0].y, std::min(400 - 12 - (y - rects[0].y), 400 * 5 / 8));
}

TEST(ReplyLists, ClassicRepliesFlowInRowsOf160Pixels) {
  DrawRig rig;
  rig.layer.classic_replies = true;
  rig.ask(rig.waiter(), {"NAME", "JOB", "BYE", "THE LONG WAY ROUND", "X"});
  rig.draw();
  const auto& rects = rig.question().reply_rects;
  ASSERT_EQ(rects.size(), 5u);
  const std::int32_t left = rects[0].x;
  // The 160 pixels include the gaps of 4 between replies. A change of y marks a new row, which has
  // to begin again at the first reply's left edge.
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_LE(rects[i].x + rects[i].w - left, 160) << i;
    if (i > 0 && rects[i].y == rects[i - 1].y)
      EXPECT_EQ(rects[i].x, rects[i - 1].x + rects[i - 1].w + 4) << i;
    if (i > 0 && rects[i].y != rects[i - 1].y) EXPECT_EQ(rects[i].x, left) << i;
  }
  EXPECT_GT(rects.back().y, rects.front().y);  // more than one row
}

TEST(ReplyAnswers, AReplyChosenByNumberFinishesTheScriptWithItsText) {
  TextRig rig;
  const auto first = rig.waiter();
  const auto second = rig.waiter();
  rig.ask(first, {"YES", "NO"});
  rig.ask(second, {"LATER"});
  // Replies are indexed from 0, so 1 is "NO" and 2 is out of range. A refused pick must leave both
  // questions waiting.
  EXPECT_FALSE(ui::pick_reply(rig.layer, 2, rig.vm()));  // no third reply
  EXPECT_EQ(ui::question_count(rig.layer), 2u);
  EXPECT_TRUE(ui::pick_reply(rig.layer, 1, rig.vm()));
  EXPECT_EQ(rig.string_answer(first), "NO");
  EXPECT_FALSE(rig.answer(second));  // only the first question takes answers
  EXPECT_EQ(ui::question_count(rig.layer), 1u);
}

TEST(ReplyAnswers, AClickOnAReplyAnswersAndAClickBesideIsTakenWithoutOne) {
  DrawRig rig;
  const auto pid = rig.waiter();
  rig.ask(pid, {"YES", "NO"});
  rig.draw();
  // Copied rather than referenced, because the question is gone once answered and the last click
  // uses the same spot again.
  const UiRect no = rig.question().reply_rects[1];
  EXPECT_TRUE(ui::click_reply(rig.layer, 1, 1, rig.vm(), rig.now));
  EXPECT_FALSE(rig.answer(pid));
  EXPECT_TRUE(ui::click_reply(rig.layer, no.x + 1, no.y + 1, rig.vm(), rig.now));
  EXPECT_EQ(rig.string_answer(pid), "NO");
  // Nothing left: the click goes on to the world.
  EXPECT_FALSE(ui::click_reply(rig.layer, no.x + 1, no.y + 1, rig.vm(), rig.now));
}

TEST(ReplyAnswers, TheControllerStepsRoundTheReplies) {
  DrawRig rig;
  EXPECT_FALSE(ui::step_reply(rig.layer, 1));
  rig.ask(rig.waiter(), {"A", "B", "C"});
  EXPECT_FALSE(ui::step_reply(rig.layer, 1));  // not drawn yet
  rig.draw();
  const auto rects = rig.question().reply_rects;
  // Steps continue from the hovered reply and wrap both ways: -1 from none gives 2, +1 gives 0,
  // and -4 from 0 gives 2. C++'s remainder of -4 by 3 is -1, so a plain % would not do.
  EXPECT_EQ(ui::step_reply(rig.layer, -1), rects[2]);  // no hover: the last
  EXPECT_EQ(ui::step_reply(rig.layer, 1), rects[0]);   // round past the end
  EXPECT_EQ(ui::step_reply(rig.layer, -4), rects[2]);
  // The result tells whether the hover changed, not whether a reply is under the pointer:
  // repeating the same point gives false, and leaving the replies gives true.
  EXPECT_TRUE(ui::hover_replies(rig.layer, rects[1].x, rects[1].y));
  EXPECT_EQ(rig.question().hover_index, 1u);
  EXPECT_FALSE(ui::hover_replies(rig.layer, rects[1].x, rects[1].y));
  EXPECT_TRUE(ui::hover_replies(rig.layer, -5, -5));
  EXPECT_FALSE(rig.question().hover);
}

struct BookRig : TextRig {
  // A book of three spreads, drawn at (100, 50).
  BookRig() {
    pid = waiter();
    read(pid, 0, "");
    // Pages, drawn state and position are set by hand, so click tests need neither a real text of
    // six pages nor a draw.
    auto& r = book();
    r.page_lines.resize(6);
    r.drawn = true;
    r.gump_pos = {100, 50};
  }
  // Usable only while the book is open; after a click that may close it, tests ask readable_count
  // first.
  UiReadable& book() { return std::get<UiReadable>(layer.elements.front().body); }
  bool click(std::int32_t x, std::int32_t y) { return ui::click_reply(layer, x, y, vm(), now); }
  void later(int ms) { now += std::chrono::milliseconds(ms); }
  std::uint16_t pid = 0;
};

TEST(ReadableClicks, ClicksTurnABookForwardAndItsBackCornerTurnsItBack) {
  BookRig rig;
  // The gump's position plus the book's first corner, (6, 140). Offsets of 13 right and 13 up
  // still hit it, while 14 right misses.
  const UiPoint corner{100 + 6, 50 + 140};
  // On the first spread the back corner turns forward.
  EXPECT_TRUE(rig.click(corner.x, corner.y));
  EXPECT_EQ(rig.book().first_page, 2u);
  // Half a second is long enough for the next click to count as a new one; without these pauses it
  // would be a double click and close the book.
  rig.later(500);
  EXPECT_TRUE(rig.click(corner.x + 13, corner.y - 13));
  EXPECT_EQ(rig.book().first_page, 0u);
  rig.later(500);
  rig.click(200, 100);
  rig.later(500);
  rig.click(200, 100);
  // Two forward clicks go from page 0 to 2 to 4, the last spread of six pages, so one more finds
  // nothing to show and closes the book.
  EXPECT_EQ(rig.book().first_page, 4u);
  rig.later(500);
  EXPECT_TRUE(
      rig.click(corner.x + 14, corner.y));  // beside the corner: forward, and no page is left
  EXPECT_EQ(ui::readable_count(rig.layer), 0u);
  EXPECT_EQ(rig.answer(rig.pid), 0);
}

TEST(ReadableClicks, ADoubleClickClosesABookOnAnyPage) {
  BookRig rig;
  rig.click(200, 100);
  // The first click has turned to page 2 and a spread is left, so it is the double click that
  // closes the book, not running out of pages.
  rig.later(449);
  rig.click(200, 100);
  EXPECT_EQ(ui::readable_count(rig.layer), 0u);
  EXPECT_EQ(rig.answer(rig.pid), 0);
}

TEST(ReadableClicks, AHeldReadableIgnoresClicks) {
  BookRig rig;
  ui::hold_last_readable(rig.layer);
  EXPECT_TRUE(rig.click(200, 100));
  // No time has passed, so on a book that is not held this would be a double click and close it.
  rig.click(200, 100);
  EXPECT_EQ(rig.book().first_page, 0u);
  EXPECT_FALSE(rig.answer(rig.pid));
}

TEST(ReadableClicks, AGraveClosesAtTheFirstClick) {
  TextRig rig;
  const auto pid = rig.waiter();
  rig.read(pid, 2, "HERE LIES*SOMEONE");
  EXPECT_TRUE(ui::click_reply(rig.layer, 0, 0, rig.vm(), rig.now));
  EXPECT_EQ(rig.answer(pid), 0);
}

TEST(Readables, KindsTakeTheirGumpsBoxesOriginsAndCorners) {
  TextRig rig;
  rig.read(rig.waiter(), 0, "A BOOK");
  rig.read(rig.waiter(), 1, "A SCROLL");
  const auto& book = std::get<UiReadable>(rig.layer.elements[0].body);
  const auto& scroll = std::get<UiReadable>(rig.layer.elements[1].body);
  EXPECT_EQ(book.gump_shape, 6);
  // One origin for each page of the spread: with a box 123 wide the left page covers 9..132 and
  // the right one 150..273. A scroll has a single origin and no corners to turn.
  EXPECT_EQ(book.origins, (std::vector<UiPoint>{{9, 5}, {150, 5}}));
  EXPECT_EQ(book.corners, (std::vector<UiPoint>{{6, 140}, {278, 140}}));
  EXPECT_EQ(std::pair(book.box_w, book.box_h), std::pair(123u, 126u));
  EXPECT_EQ(scroll.gump_shape, 19);
  EXPECT_EQ(scroll.origins, (std::vector<UiPoint>{{22, 29}}));
  EXPECT_TRUE(scroll.corners.empty());
  EXPECT_EQ(std::pair(scroll.box_w, scroll.box_h), std::pair(204u, 115u));
}

TEST(Readables, ASignIsCentredOnItsGumpAndAMissingGumpIsEmpty) {
  TextRig rig;
  rig.read(rig.waiter(), 3, "A PLAQUE");  // no menu art: a 200 x 120 gump
  const auto& plaque = std::get<UiReadable>(rig.layer.elements[0].body);
  ASSERT_EQ(plaque.pictures.size(), 1u);
  // 200 - 16 = 184: the box is 16 narrower than the gump.
  EXPECT_EQ(plaque.box_w, 184u);
  EXPECT_EQ(plaque.origins[0].x, (200 - static_cast<std::int32_t>(plaque.pictures[0].width)) / 2);
  EXPECT_EQ(plaque.origins[0].y, (120 - static_cast<std::int32_t>(plaque.pictures[0].height)) / 2);

  MenuArt art;  // no gumps at all: the shape is missing
  rig.read(rig.waiter(), 2, "A GRAVE", &art);
  const auto& grave = std::get<UiReadable>(rig.layer.elements[1].body);
  // A missing gump counts as 0 x 0, and the box keeps a width of 16 instead of going negative.
  // Centring on width 0 then puts the text half its own width to the left.
  EXPECT_EQ(grave.box_w, 16u);
  EXPECT_EQ(grave.origins[0].x, -static_cast<std::int32_t>(grave.pictures[0].width) / 2);
}

}  // namespace
