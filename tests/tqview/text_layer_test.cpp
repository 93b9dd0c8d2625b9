/*
 * These tests drive the text layer by script events and a clock that moves only when told, then
 * look at what is still on screen and what the waiting scripts were answered. A text goes in
 * through the rig with a waiting process's number, run_ms counts it down in frames, and the
 * process shows a value once the text is over. The first group checks how long texts stay; the
 * second checks what moves them on, puts them away or clears them, and the duration sums
 * underneath.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/tqview/text_fixture.hpp"

namespace {

using text_test::TextRig;

TEST(TextTiming, PageTimesFollowTheTextLengthTheReplyStyleAndTheSpeech) {
  struct Case {
    // Lengths of the shown page and of the whole text. The call below takes them as its first and
    // fourth arguments, with the reply style and the speech between them.
    std::uint64_t page, text;
    bool classic;
    std::optional<std::uint64_t> speech_ms;
    bool last;
    std::uint64_t ms;
  };
  // Without speech a numbered-style page gets the longer of 70 ms a byte, capped at 8000, and 16
  // ms a byte plus 2900; classic uses only the second. With speech it gets its share, 60 of 100
  // bytes of 20000 ms being 12000, beyond that cap. Empty text or speech falls back to the text's
  // own time: 16 x 10 + 2900 + 300 = 3360.
  const Case cases[] = {
      {6, 6, false, std::nullopt, true, 2996},  // 70 x 6 loses to 16 x 6 + 2900
      {6, 6, true, std::nullopt, true, 2996},
      {200, 200, true, std::nullopt, true, 6100},   // classic: 16 x 200 + 2900
      {200, 200, false, std::nullopt, true, 8000},  // numbered: 70 x 200 capped at 8000
      {60, 100, false, 20000, false, 12000},        // its share of 20 s of speech
      {40, 100, false, 20000, true, 8300},          // the last page gets 300 more
      {0, 0, false, 20000, true, 3200},             // an empty text: no division by 0
      {10, 10, false, 0, true, 3360},               // speech of no length adds only the 300
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::page_millis(c.page, c.classic, c.speech_ms, c.text, c.last), c.ms)
        << c.page << " of " << c.text;
  }
  // Huge speech saturates instead of wrapping.
  EXPECT_EQ(ui::page_millis(1u << 30, false, UINT64_MAX, 1, true), UINT64_MAX);
}

TEST(TextTiming, SpeakersTakeTheirFonts) {
  // Speaker 666 shares font 6 with speaker 1 although 257 and 300 take font 8, so a plain
  // threshold above 256 would not be enough.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {1, 6}, {666, 6}, {5, 7}, {3, 0}, {4, 5}, {0, 0}, {256, 5}, {257, 8}, {300, 8}};
  for (const auto& [speaker, font] : cases) EXPECT_EQ(ui::speaker_font(speaker), font) << speaker;
}

TEST(TextTiming, ABarkShowsForItsTimeAndThenAnswersItsScriptWithZero) {
  TextRig rig;
  const auto pid = rig.waiter();
  rig.bark(pid, 1, "  HELLO \n");  // 5 bytes once trimmed: 2980 ms
  // One millisecond short of 16 x 5 + 2900, so the bark must still be up and its script still
  // waiting.
  rig.run_ms(2979);
  ASSERT_EQ(rig.layer.elements.size(), 1u);
  EXPECT_FALSE(rig.answer(pid));
  rig.run_ms(1);
  EXPECT_TRUE(rig.layer.elements.empty());
  EXPECT_EQ(rig.answer(pid), 0);
}

TEST(TextTiming, ALongBarkRunsPageByPageEachOnItsOwnTime) {
  TextRig rig;
  const auto pid = rig.waiter();
  std::string text;
  for (int i = 0; i < 150; ++i) text += "WORD ";
  rig.bark(pid, 1, text);
  ASSERT_EQ(rig.layer.elements.size(), 1u);
  const auto& bark = std::get<UiBark>(rig.layer.elements[0].body);
  // The page on show is held apart from the queue, hence the one more.
  const std::size_t pages = bark.queue.size() + 1;
  ASSERT_GE(pages, 2u);
  EXPECT_LE(bark.page.picture.width, ui::kBarkWidth);
  EXPECT_LE(bark.page.picture.height, ui::kBarkHeight + 12);
  for (std::size_t i = 1; i < pages; ++i) {
    const UiDuration t = std::get<UiBark>(rig.layer.elements[0].body).page.time;
    // Running exactly the shown page's time must bring up the next page and use up none of its
    // time.
    rig.run_ms(static_cast<int>(t.secs * 1000 + t.nanos / 1'000'000));
    ASSERT_EQ(rig.layer.elements.size(), 1u) << i;
    EXPECT_EQ(std::get<UiBark>(rig.layer.elements[0].body).queue.size(), pages - 1 - i);
    // A new page may have another size, so its place must be worked out again.
    EXPECT_FALSE(std::get<UiBark>(rig.layer.elements[0].body).placed);
  }
  // Enough for the last page, since the 70 ms a byte rate stops at 8000.
  rig.run_ms(8000);
  EXPECT_TRUE(rig.layer.elements.empty());
  EXPECT_EQ(rig.answer(pid), 0);
}

TEST(TextTiming, AnEmptyBarkStillHasOnePage) {
  TextRig rig;
  rig.bark(rig.waiter(), 1, " \t ");
  ASSERT_EQ(rig.layer.elements.size(), 1u);
  EXPECT_TRUE(std::get<UiBark>(rig.layer.elements[0].body).queue.empty());
}

TEST(TextTiming, AHugeBarkIsCutAtItsLastPagePicture) {
  TextRig rig;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "WORD ";
  rig.bark(rig.waiter(), 1, text);
  // 100000 bytes of text would need far more pages; the shown page counts toward the limit too.
  EXPECT_EQ(std::get<UiBark>(rig.layer.elements[0].body).queue.size() + 1, ui::kMaxPages);
}

TEST(TextTiming, AnUnansweredQuestionGoesAfter30Point8SecondsWithAnEmptyString) {
  TextRig rig;
  const auto pid = rig.waiter();
  rig.ask(pid, {"YES", "NO"});
  rig.run_ms(30799);
  ASSERT_EQ(ui::question_count(rig.layer), 1u);
  rig.run_ms(1);
  EXPECT_EQ(ui::question_count(rig.layer), 0u);
  // string_answer gives none while a process waits, so this also shows that the script was
  // released.
  EXPECT_EQ(rig.string_answer(pid), "");
}

TEST(TextTiming, ASecondToastReplacesTheFirstAndLastsFromItsOwnStart) {
  TextRig rig;
  ui::toast(rig.layer, "ONE", rig.colours, rig.now);
  rig.now += std::chrono::seconds(2);
  ui::toast(rig.layer, "TWO", rig.colours, rig.now);
  ASSERT_EQ(rig.layer.elements.size(), 1u);
  // The first toast would have ended 500 ms into this run; the second has 1 ms of its 2500 left
  // after it.
  rig.run_ms(2499);
  EXPECT_EQ(rig.layer.elements.size(), 1u);
  rig.now += std::chrono::milliseconds(1);
  ui::prune(rig.layer, rig.now);  // the frames without a game update
  EXPECT_TRUE(rig.layer.elements.empty());
}

TEST(TextTiming, ReadablesStayUntilClosed) {
  TextRig rig;
  const auto pid = rig.waiter();
  rig.read(pid, 1, "A SCROLL");
  rig.run_ms(60000);
  EXPECT_EQ(ui::readable_count(rig.layer), 1u);
  EXPECT_FALSE(rig.answer(pid));
}

TEST(TextLife, TheLeftButtonMovesBarksOnAndEndsThoseOnTheirLastPage) {
  TextRig rig;
  const auto one = rig.waiter();
  const auto two = rig.waiter();
  std::string longer;
  for (int i = 0; i < 150; ++i) longer += "WORD ";
  rig.bark(one, 1, "HI");
  rig.bark(two, 1, longer);
  // Only the pages still waiting, without the one on show.
  const std::size_t pages = std::get<UiBark>(rig.layer.elements[1].body).queue.size();
  ASSERT_GE(pages, 1u);
  EXPECT_TRUE(ui::advance_barks(rig.layer, rig.vm()));
  EXPECT_EQ(rig.answer(one), 0);
  // The finished bark is removed, so the long one moves from index 1 to 0.
  ASSERT_EQ(rig.layer.elements.size(), 1u);
  EXPECT_EQ(std::get<UiBark>(rig.layer.elements[0].body).queue.size(), pages - 1);
  EXPECT_FALSE(rig.answer(two));
}

TEST(TextLife, PuttingAwayKeepsQuestionsAndAnswersTheRestWithZero) {
  TextRig rig;
  const auto bark = rig.waiter();
  const auto question = rig.waiter();
  const auto book = rig.waiter();
  rig.bark(bark, 1, "HI");
  rig.ask(question, {"YES"});
  rig.read(book, 0, "A BOOK");
  ui::toast(rig.layer, "SAVED", rig.colours, rig.now);
  EXPECT_TRUE(ui::put_away(rig.layer, rig.vm()));
  ASSERT_EQ(rig.layer.elements.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<UiQuestion>(rig.layer.elements[0].body));
  EXPECT_EQ(rig.answer(bark), 0);
  EXPECT_EQ(rig.answer(book), 0);
  EXPECT_FALSE(rig.answer(question));
  // The result says whether anything was put away; with only the question left, nothing is.
  EXPECT_FALSE(ui::put_away(rig.layer, rig.vm()));
}

TEST(TextLife, ClearingAnswersNobody) {
  TextRig rig;
  const auto pid = rig.waiter();
  rig.bark(pid, 1, "HI");
  // No script machine is passed, so the waiting process cannot be finished from here.
  ui::clear(rig.layer);
  EXPECT_TRUE(rig.layer.elements.empty());
  EXPECT_FALSE(rig.answer(pid));
}

TEST(TextLife, DurationsNeverGoBelowZeroNorWrap) {
  EXPECT_EQ(ui::minus(ui::from_millis(5), ui::from_millis(7)), UiDuration{});
  // The nanoseconds of 1.5 s are fewer than 700 ms, so this subtraction has to borrow a second.
  EXPECT_EQ(ui::minus(ui::from_millis(1500), ui::from_millis(700)), ui::from_millis(800));
  const UiDuration most{UINT64_MAX, 999'999'999};
  EXPECT_EQ(ui::plus(most, ui::from_millis(1)), most);
  EXPECT_EQ(ui::from_seconds(-1.0F), UiDuration{});
  EXPECT_EQ(ui::from_seconds(std::numeric_limits<float>::quiet_NaN()), UiDuration{});
  EXPECT_EQ(ui::from_seconds(1.5F), ui::from_millis(1500));
}

}  // namespace
