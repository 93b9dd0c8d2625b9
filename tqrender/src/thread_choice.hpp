#pragma once
// How many threads paint a canvas, chosen by how fast the player's frames
// went with each count: the whole frame, not the paint alone, and more
// threads only when clearly faster, one otherwise. On a busy machine a
// helper thread may wait for a core for longer than the whole paint takes
// on one, so the count is measured rather than assumed: the painter starts
// on one thread and now and then tries a count beside the one in use in a
// short trial whose frames alternate with the count in use, so that
// whatever load the machine carries falls on both alike, and moves only
// when the trial's pairs say so; less often while trials lose.

#include <array>
#include <cstdint>

struct ThreadChoice {
  // Counts tried: 1, 2, 4, ... up to the most allowed, and that most.
  static constexpr unsigned kCounts = 8;
  static constexpr std::uint32_t kFirstWait = 16;  // frames before the next trial
  static constexpr std::uint32_t kLongestWait = 512;
  static constexpr std::uint32_t kTrialPairs = 8;  // at most, frames of each count in a trial
  static constexpr std::uint32_t kLateFrames = 4;  // in a row, far off the last trial's time

  unsigned most = 0;                   // the most threads the choice was made under
  unsigned best = 0;                   // index of the count in use
  unsigned trying = 0;                 // index of the count this frame paints with
  unsigned candidate = 0;              // index of the count on trial
  std::uint32_t wait = kFirstWait;     // frames until the next trial
  std::uint32_t between = kFirstWait;  // frames between trials now
  bool upward = true;                  // the next trial's side of the count in use
  bool trial = false;                  // a trial is under way
  std::uint32_t pairs = 0;             // pairs of the trial complete
  std::uint64_t first = 0;             // the time of the pair's first frame; 0 none yet
  std::array<std::uint64_t, kTrialPairs> candidate_nanos{};  // by pair: the candidate's frame
  std::array<std::uint64_t, kTrialPairs> in_use_nanos{};     // and the count in use's
  std::uint64_t reference = 0;  // a frame of the count in use at its last trial; 0 none
  std::uint32_t slower = 0;     // frames in a row of the count in use far slower than that
  unsigned pinned = 0;          // not 0: always this many (tests)
  // The last whole paint, whose frame ends when the next paint begins.
  unsigned painted_threads = 0;     // 0: none waiting
  std::uint64_t painted_start = 0;  // nanoseconds on the caller's clock
  std::uint64_t painted_nanos = 0;  // the paint's own time
  std::uint64_t paints = 0;         // picks made, for the benchmarks' counters
  std::uint64_t wide = 0;           // of them on more than one thread
};

namespace thread_choice {

// The threads to paint this frame with, at most `most` (at least 1).
unsigned pick(ThreadChoice& c, unsigned most);

// Takes the time a frame painted with `threads` (as pick gave) took.
void record(ThreadChoice& c, unsigned threads, std::uint64_t nanos);

// What the painter calls, with times on one clock in nanoseconds: a whole
// paint with `threads` ran from `start` to `end`; a paint (of any kind)
// begins at `now`. The frame of a whole paint, as the player pays for it,
// runs from its start to the next paint's: the threads' cost does not all
// fall within the paint (the caller, having slept while helpers finished,
// may wait for its core again, or wake on another whose caches hold none
// of its data), and the rest of the frame is the same at every count. A
// frame far longer than its paint is a pause of the player, not the
// paint's cost, and is not taken.
void painted(ThreadChoice& c, unsigned threads, std::uint64_t start, std::uint64_t end);
void paint_begins(ThreadChoice& c, std::uint64_t now);

}  // namespace thread_choice
