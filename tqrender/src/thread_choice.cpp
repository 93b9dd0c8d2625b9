#include "tqrender/src/thread_choice.hpp"

#include <algorithm>
#include <bit>

namespace thread_choice {

namespace {

// A frame longer than this many times its whole paint, and this much
// besides, is a pause of the player (a menu, a window out of sight), not
// a frame; a busy machine's frames take a few times their paint.
constexpr std::uint64_t kPauseFactor = 8;
constexpr std::uint64_t kPauseNanos = 20'000'000;

// The candidates for at most `most` threads: index i is 2^i threads, the
// last one `most` itself.
unsigned last_index(unsigned most) {
  const unsigned top = most <= 1 ? 0 : static_cast<unsigned>(std::bit_width(most - 1));
  return std::min(top, ThreadChoice::kCounts - 1);
}

unsigned count_at(unsigned index, unsigned most) {
  return index >= last_index(most) ? most : 1u << index;
}

unsigned index_of(unsigned threads, unsigned most) {
  unsigned i = 0;
  while (i < last_index(most) && count_at(i, most) < threads) ++i;
  return i;
}

void start(ThreadChoice& c, unsigned most) {
  const unsigned pinned = c.pinned;
  c = ThreadChoice{};
  c.pinned = pinned;
  c.most = most;
}

// The candidate paints first in even pairs and second in odd ones, so that
// neither count always finds the caches as the other left them.
bool candidate_turn(const ThreadChoice& c) { return (c.pairs % 2 == 0) == (c.first == 0); }

void begin_trial(ThreadChoice& c, unsigned last) {
  const bool up = (c.upward && c.best < last) || c.best == 0;
  c.candidate = up ? c.best + 1 : c.best - 1;
  c.trial = true;
  c.pairs = 0;
  c.first = 0;
}

// The middle of the first n of `v` (the upper one of two).
std::uint64_t middle(std::array<std::uint64_t, ThreadChoice::kTrialPairs> v, std::uint32_t n) {
  std::sort(v.begin(), v.begin() + n);
  return v[n / 2];
}

// Both counts' time over the trial's pairs but the one whose frame of the
// count in use was slowest, as candidate / in use.
double trimmed_ratio(const ThreadChoice& c) {
  std::uint32_t worst = 0;
  std::uint64_t candidate = 0;
  std::uint64_t in_use = 0;
  for (std::uint32_t k = 0; k < c.pairs; ++k) {
    if (c.in_use_nanos[k] > c.in_use_nanos[worst]) worst = k;
    candidate += c.candidate_nanos[k];
    in_use += c.in_use_nanos[k];
  }
  if (c.pairs > 1) {
    candidate -= c.candidate_nanos[worst];
    in_use -= c.in_use_nanos[worst];
  }
  return static_cast<double>(candidate) / static_cast<double>(in_use);
}

double median_ratio(const ThreadChoice& c) {
  std::array<double, ThreadChoice::kTrialPairs> r{};
  for (std::uint32_t k = 0; k < c.pairs; ++k) {
    r[k] = static_cast<double>(c.candidate_nanos[k]) / static_cast<double>(c.in_use_nanos[k]);
  }
  std::sort(r.begin(), r.begin() + c.pairs);
  return r[c.pairs / 2];
}

// Whether the trial's pairs say the candidate paints faster. A single stall
// must not decide, since on a busy machine one comes every few dozen frames,
// while stalls that come often are the cost of the count and must count in
// full. The median of the pairs' ratios ignores a stall however long, but
// also stalls in up to half the frames; the sum of the times counts each,
// one of the count in use too, which flatters the candidate. So the sum
// drops the pair whose frame of the count in use was slowest (one stall of
// it is ignored, two or more in eight frames count) and keeps every stall of
// the candidate's. The candidate must win that sum by an eighth, since a
// trial is short and times on a busy machine swing; more threads must also
// win on the median, so that they never win by the stalls of fewer, while
// fewer threads may win on the median alone, since they are the side that
// is never slower than one thread.
//
// When one thread paints a frame in under half a millisecond, the hand-off's
// fixed costs (waking the helpers, their caches filling) are a large share:
// at 1920 x 1200 one thread painted in 0.20-0.30 ms and two, four or eight
// threads in as much, while at 2560 x 1600 one thread's 0.4-1.0 ms became
// 0.6-0.8 of that. Leaving one thread then takes a win by a quarter, which
// keeps the helpers for the frames they pay on.
bool candidate_wins(const ThreadChoice& c) {
  constexpr std::uint64_t kShortFrame = 500'000;
  const double median = median_ratio(c);
  if (c.candidate < c.best) return trimmed_ratio(c) < 0.875 || median < 1;
  const bool short_frame = c.best == 0 && middle(c.in_use_nanos, c.pairs) < kShortFrame;
  const double margin = short_frame ? 0.75 : 0.875;
  return trimmed_ratio(c) < margin && median < margin;
}

void end_trial(ThreadChoice& c, bool won) {
  const bool up = c.candidate > c.best;
  c.trial = false;
  // A trial that won keeps the trials coming: after more threads won, of
  // more still; after fewer won, of the count just left, since fewer win on
  // weaker evidence. One that lost waits twice as long before the next, on
  // the other side, so that counts that keep losing cost ever less.
  c.upward = won ? true : !up;
  c.between = won ? ThreadChoice::kFirstWait : std::min(c.between * 2, ThreadChoice::kLongestWait);
  if (won) c.best = c.candidate;
  c.reference = middle(won ? c.candidate_nanos : c.in_use_nanos, c.pairs);
  c.wait = c.between;
  c.slower = 0;
}

// A trial of more threads ends as soon as they lost two pairs, or took four
// times as long: on a busy machine, where helpers wait for cores, it then
// costs a frame or two, while one stall of theirs no longer than the
// machine's other frames' does not end it. One of fewer threads ends once they took
// half as long again, so that a count far slower costs a frame or two.
void record_trial(ThreadChoice& c, std::uint64_t nanos) {
  if (c.first == 0) {
    c.first = nanos;
    return;
  }
  const bool candidate_first = c.pairs % 2 == 0;
  c.candidate_nanos[c.pairs] = candidate_first ? c.first : nanos;
  c.in_use_nanos[c.pairs] = candidate_first ? nanos : c.first;
  c.first = 0;
  ++c.pairs;
  std::uint64_t candidate = 0;
  std::uint64_t in_use = 0;
  std::uint32_t lost = 0;
  for (std::uint32_t k = 0; k < c.pairs; ++k) {
    candidate += c.candidate_nanos[k];
    in_use += c.in_use_nanos[k];
    lost += c.candidate_nanos[k] > c.in_use_nanos[k] ? 1 : 0;
  }
  const bool losing =
      c.candidate > c.best ? lost >= 2 || candidate > in_use * 4 : candidate * 2 > in_use * 3;
  if (losing) return end_trial(c, false);
  if (c.pairs == ThreadChoice::kTrialPairs) end_trial(c, candidate_wins(c));
}

// Between trials: frames of the count in use far slower than it painted at
// its last trial, several in a row, mean the machine's load grew; a trial of
// fewer threads then begins at once. One late frame is not enough. On one
// thread nothing is tried sooner: there a run of slow frames is a busy
// machine, where a trial of more threads costs most.
void watch_load(ThreadChoice& c, std::uint64_t nanos) {
  if (c.reference == 0) c.reference = nanos;
  c.slower = nanos > c.reference + c.reference / 2 ? c.slower + 1 : 0;
  if (c.best == 0 || c.slower < ThreadChoice::kLateFrames) return;
  c.upward = false;
  c.wait = 0;
  c.between = ThreadChoice::kFirstWait;
  c.slower = 0;
}

}  // namespace

unsigned pick(ThreadChoice& c, unsigned most) {
  most = std::max(most, 1u);
  if (c.pinned != 0) return std::min(c.pinned, most);
  if (c.most != most) start(c, most);
  const unsigned last = last_index(most);
  if (!c.trial && last > 0 && c.wait-- == 0) begin_trial(c, last);
  c.trying = c.trial && candidate_turn(c) ? c.candidate : c.best;
  const unsigned threads = count_at(c.trying, most);
  ++c.paints;
  c.wide += threads > 1 ? 1 : 0;
  return threads;
}

void record(ThreadChoice& c, unsigned threads, std::uint64_t nanos) {
  if (c.pinned != 0 || c.most == 0 || index_of(threads, c.most) != c.trying) return;
  nanos = std::max<std::uint64_t>(nanos, 1);
  if (c.trial) return record_trial(c, nanos);
  watch_load(c, nanos);
}

void painted(ThreadChoice& c, unsigned threads, std::uint64_t start, std::uint64_t end) {
  c.painted_threads = threads;
  c.painted_start = start;
  c.painted_nanos = end > start ? end - start : 0;
}

void paint_begins(ThreadChoice& c, std::uint64_t now) {
  if (c.painted_threads == 0) return;
  const unsigned threads = c.painted_threads;
  c.painted_threads = 0;
  if (now < c.painted_start) return;
  const std::uint64_t frame = now - c.painted_start;
  if (frame > c.painted_nanos * kPauseFactor + kPauseNanos) return;
  record(c, threads, frame);
}

}  // namespace thread_choice
