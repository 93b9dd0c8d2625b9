#pragma once
// How many threads paint a canvas, chosen by how fast each count painted
// lately. On a busy machine a helper thread may wait for a core for longer
// than the whole paint takes on one, so the count is measured rather than
// assumed: the painter keeps the count that painted fastest and now and
// then tries one of the counts beside it for a few frames, less often while
// they lose.

#include <array>
#include <cstdint>

struct ThreadChoice {
  // Counts tried: 1, 2, 4, ... up to the most allowed, and that most.
  static constexpr unsigned kCounts = 8;
  static constexpr std::uint32_t kFirstWait = 16;  // frames before the next trial
  static constexpr std::uint32_t kLongestWait = 512;
  static constexpr std::uint32_t kTrialFrames = 8;  // at most, a trial of fewer; of more, twice

  std::array<std::uint64_t, kCounts> nanos{};  // smoothed paint time by count; 0 unmeasured
  unsigned most = 0;                           // the most threads the times were taken under
  unsigned best = 0;                           // index of the fastest count
  unsigned trying = 0;                         // index of the count this frame tries
  std::uint32_t wait = kFirstWait;             // frames until the next trial
  std::uint32_t between = kFirstWait;          // frames between trials now
  bool upward = true;                          // the next trial's side of the best
  bool trial = false;                          // this frame tries a count beside the best
  std::uint32_t trial_frames = 0;              // frames of the trial so far
  std::uint64_t trial_nanos = 0;               // their time
  unsigned pinned = 0;                         // not 0: always this many (tests)
};

namespace thread_choice {

// The threads to paint this frame with, at most `most` (at least 1).
unsigned pick(ThreadChoice& c, unsigned most);

// Takes the time a paint with `threads` (as pick gave) took.
void record(ThreadChoice& c, unsigned threads, std::uint64_t nanos);

}  // namespace thread_choice
