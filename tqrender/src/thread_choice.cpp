#include "tqrender/src/thread_choice.hpp"

#include <algorithm>
#include <bit>

namespace thread_choice {

namespace {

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

// More threads take over only when an eighth faster: on a busy machine
// their times swing more, and a count that wins by luck costs more than
// one kept a little too long.
void choose_best(ThreadChoice& c) {
  for (unsigned j = 0; j <= last_index(c.most); ++j) {
    const std::uint64_t best = c.nanos[c.best];
    const std::uint64_t beat = j > c.best ? best - best / 8 : best;
    if (c.nanos[j] != 0 && c.nanos[j] < beat) c.best = j;
  }
}

// A trial of fewer threads lasts a few frames, so that a helper late one
// frame in several counts, but ends as soon as its frames took longer than
// the best count's would have: a count far slower costs one frame. A trial
// of more threads lasts twice as long but ends as soon as its frames so far
// are slower than the best count's: on a busy machine, where helpers wait
// for cores, it then costs a frame or two, and a count that wins only by a
// lucky frame or two seldom lasts the whole trial.
void record_trial(ThreadChoice& c, std::uint64_t nanos) {
  c.trial_nanos += nanos;
  ++c.trial_frames;
  const std::uint64_t best = c.nanos[c.best];
  const bool more = c.trying > c.best;
  const std::uint32_t frames = more ? ThreadChoice::kTrialFrames * 2 : ThreadChoice::kTrialFrames;
  const bool lost = c.trial_nanos > best * (more ? c.trial_frames : frames);
  if (!lost && c.trial_frames < frames) return;
  c.trial = false;
  std::uint64_t& kept = c.nanos[c.trying];
  const std::uint64_t old = kept;
  kept = c.trial_nanos / c.trial_frames;
  const unsigned before = c.best;
  choose_best(c);
  // A trial that won, or whose count measured much faster than it had,
  // keeps the trials coming; one that lost waits twice as long before the
  // next, so that a count that keeps losing costs ever less.
  const bool closer = kept < old - old / 4;
  if (c.best != before) c.between = ThreadChoice::kFirstWait;
  if (c.best == before && !closer) c.between = std::min(c.between * 2, ThreadChoice::kLongestWait);
  c.wait = c.between;
}

}  // namespace

unsigned pick(ThreadChoice& c, unsigned most) {
  most = std::max(most, 1u);
  if (c.pinned != 0) return std::min(c.pinned, most);
  if (c.most != most) start(c, most);
  const unsigned last = last_index(most);
  // Every count once, from one up, before any is kept.
  for (unsigned i = 0; i <= last; ++i) {
    if (c.nanos[i] == 0) return count_at(c.trying = i, most);
  }
  if (c.trial) return count_at(c.trying, most);
  c.trying = c.best;
  c.trial = last > 0 && c.wait-- == 0;
  if (c.trial) {
    const bool up = (c.upward && c.best < last) || c.best == 0;
    c.upward = !c.upward;
    c.trying = up ? c.best + 1 : c.best - 1;
    c.trial_frames = 0;
    c.trial_nanos = 0;
  }
  return count_at(c.trying, most);
}

void record(ThreadChoice& c, unsigned threads, std::uint64_t nanos) {
  if (c.pinned != 0 || c.most == 0) return;
  const unsigned i = index_of(threads, c.most);
  nanos = std::max<std::uint64_t>(nanos, 1);
  if (c.trial) return record_trial(c, nanos);
  // The count in use moves by an eighth of each frame, an average of the
  // last few dozen frames, so that one frame the machine ran late seldom
  // swaps it, while helpers that often wait for a core count in full.
  std::uint64_t& kept = c.nanos[i];
  kept = kept == 0 ? nanos : kept - kept / 8 + nanos / 8;
  choose_best(c);
}

}  // namespace thread_choice
