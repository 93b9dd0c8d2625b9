/*
 * Checks the frame-time readout from the samples to the window title: which intervals are kept,
 * the shortest, longest and slow count drawn from them, the text built from those and the paint
 * time, and the refresh that hands the text to the window. Instants are passed in by hand, so
 * nothing here waits for real time to go by.
 */
#include "tqview/src/app/frame_times.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/title.hpp"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

const shell::Instant kStart = shell::Instant{} + std::chrono::hours(1);

// Fills the samples directly, past push_frame_time and its dropping by age. They can all share one
// instant because only their lengths matter to the callers.
FrameTimes times_of(const std::vector<float>& ms) {
  FrameTimes t;
  for (const float m : ms) t.samples.push_back({kStart, m});
  return t;
}

TEST(FrameTimeStats, NoneWithoutSamples) { EXPECT_FALSE(draw::frame_time_stats({})); }

// The median is the sorted value at n / 2, not the lower middle nor the
// mean of the two, and slow means strictly over one and a half times it.
TEST(FrameTimeStats, CountsIntervalsOverHalfAgainTheMedianAsSlow) {
  struct Case {
    std::vector<float> ms;
    float shortest;
    float longest;
    std::uint64_t slow;
  };
  // Sorted, the second row is 10, 20, 30, 44, and index 4 / 2 = 2 gives the median 30 and a limit
  // of 45. The lower middle, 20, would put the limit at 30 and the mean, 25, at 37.5, and either
  // would wrongly count 44 as slow. In the last row the odd one out is short, which is never slow.
  const Case cases[] = {
      {{16}, 16, 16, 0},
      {{44, 10, 30, 20}, 10, 44, 0},        // median 30: 44 is under 45
      {{45, 10, 30, 20}, 10, 45, 0},        // exactly 1.5 times is not slow
      {{45.5f, 10, 30, 20}, 10, 45.5f, 1},  // just over is
      {{10, 10, 10, 100, 100}, 10, 100, 2},
      {{5, 100, 100, 100, 100}, 5, 100, 0},
  };
  for (const Case& c : cases) {
    const auto stats = draw::frame_time_stats(times_of(c.ms));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->shortest_ms, c.shortest);
    EXPECT_EQ(stats->longest_ms, c.longest);
    EXPECT_EQ(stats->slow, c.slow) << c.ms.size() << " samples from " << c.ms[0];
  }
}

TEST(FrameTimes, KeepsASampleExactlyOneSecondOldAndDropsOlderOnes) {
  FrameTimes t;
  draw::push_frame_time(t, kStart, milliseconds(16));
  draw::push_frame_time(t, kStart + milliseconds(500), milliseconds(33));
  draw::push_frame_time(t, kStart + seconds(1), milliseconds(20));
  ASSERT_EQ(t.samples.size(), 3u);
  EXPECT_FLOAT_EQ(t.samples.front().ms, 16.0f);
  // One nanosecond more makes the first sample older than a second, so it goes as the new one
  // comes: still three samples, now led by the 33 ms one.
  draw::push_frame_time(t, kStart + seconds(1) + nanoseconds(1), milliseconds(25));
  ASSERT_EQ(t.samples.size(), 3u);
  EXPECT_FLOAT_EQ(t.samples.front().ms, 33.0f);
  // A long pause leaves only the interval that ended it.
  draw::push_frame_time(t, kStart + seconds(10), seconds(9));
  ASSERT_EQ(t.samples.size(), 1u);
  EXPECT_FLOAT_EQ(t.samples.front().ms, 9000.0f);
}

TEST(Title, IsTheProgramNameAloneWithoutTheReadout) {
  EXPECT_EQ(draw::title_text(false, 12.34f, times_of({10, 50})), "Veltmoorgate");
}

TEST(Title, ReadoutShowsPaintTimeAndTheLastSecondsIntervals) {
  EXPECT_EQ(draw::title_text(true, 12.34f, {}), "Veltmoorgate (12.3 ms/frame)");
  // The median 16.7 puts the limit at 25.05, so only 40.04 is slow. The ends are rounded to one
  // decimal, 16.66 up to 16.7 and 40.04 down to 40.0. The paint time 3.25 is exact in binary, a
  // true tie, and goes to the even digit: 3.2.
  EXPECT_EQ(draw::title_text(true, 3.25f, times_of({16.66f, 16.7f, 40.04f})),
            "Veltmoorgate (3.2 ms/frame, updates 16.7-40.0 ms, 1 slow)");
}

// Counts the calls, because setting the same text twice can't be seen from the title alone.
class CountingWindow final : public shell::Window {
 public:
  shell::PixelSize inner_size() const override { return {640, 400}; }
  double scale_factor() const override { return 1.0; }
  std::optional<shell::PixelSize> monitor_size() const override { return std::nullopt; }
  void request_redraw() override {}
  void set_fullscreen(bool) override {}
  void set_title(const std::string& text) override {
    title = text;
    ++sets;
  }
  std::string title;
  int sets = 0;
};

class TitleRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    a.services.clock = clock;
    a.services.window = window;
  }
  std::shared_ptr<support::FakeClock> clock = std::make_shared<support::FakeClock>();
  std::shared_ptr<support::FakeWindow> window = std::make_shared<support::FakeWindow>();
  App a;
};

// The readout changes with every paint, so it is rebuilt only twice a second.
TEST_F(TitleRefresh, RebuildsTheReadoutAtMostTwiceASecond) {
  a.options.frame_time_in_title = true;
  a.frame.paint_ms = 1.0f;
  draw::refresh_title(a, clock->t);
  EXPECT_EQ(window->title, "Veltmoorgate (1.0 ms/frame)");
  a.frame.paint_ms = 2.0f;
  // One millisecond short of the half second the new paint time is held back; at exactly 500 ms it
  // goes out.
  draw::refresh_title(a, clock->t + milliseconds(499));
  EXPECT_EQ(window->title, "Veltmoorgate (1.0 ms/frame)");
  draw::refresh_title(a, clock->t + milliseconds(500));
  EXPECT_EQ(window->title, "Veltmoorgate (2.0 ms/frame)");
  EXPECT_EQ(a.frame.title, window->title);
  EXPECT_EQ(a.frame.title_time, clock->t + milliseconds(500));
}

// Without the readout the title is set once and then left alone.
TEST_F(TitleRefresh, SetsAnUnchangedTitleOnlyOnce) {
  auto counting = std::make_shared<CountingWindow>();
  a.services.window = counting;
  for (int i = 0; i < 5; ++i) draw::refresh_title(a, clock->t + milliseconds(100 * i));
  EXPECT_EQ(counting->title, "Veltmoorgate");
  EXPECT_EQ(counting->sets, 1);
  a.options.frame_time_in_title = true;
  draw::refresh_title(a, clock->t + seconds(1));
  EXPECT_EQ(counting->sets, 2);
  a.options.frame_time_in_title = false;
  // Only 1 ms after the last change: switching the readout off takes effect at once and doesn't
  // wait for the half second to pass.
  draw::refresh_title(a, clock->t + seconds(1) + milliseconds(1));
  EXPECT_EQ(counting->title, "Veltmoorgate");
  EXPECT_EQ(counting->sets, 3);
}

}  // namespace
