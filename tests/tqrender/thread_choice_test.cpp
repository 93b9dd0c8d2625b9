#include "tqrender/src/thread_choice.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// A machine on which a paint with n threads takes cost.at(n) nanoseconds,
// but every fifth frame stall.at(n) where given: a helper that waited for
// a core the machine gave to another process.
struct Machine {
  std::map<unsigned, std::uint64_t> cost;
  std::map<unsigned, std::uint64_t> stall = {};
};

struct Frames {
  std::map<unsigned, unsigned> frames;  // by thread count
  std::uint64_t nanos = 0;
};

Frames paint_frames(ThreadChoice& c, const Machine& m, unsigned most, unsigned frames) {
  Frames run;
  for (unsigned f = 0; f < frames; ++f) {
    const unsigned threads = thread_choice::pick(c, most);
    const bool stalls = f % 5 == 4 && m.stall.contains(threads);
    const std::uint64_t took = stalls ? m.stall.at(threads) : m.cost.at(threads);
    thread_choice::record(c, threads, took);
    ++run.frames[threads];
    run.nanos += took;
  }
  return run;
}

struct MachineCase {
  const char* machine;
  unsigned most;
  Machine m;
  unsigned settles_on;
};

// Whatever count paints settles_on, the painter settles on it, and its trials
// of the counts beside it cost little: over a long run the frames take at
// most a few hundredths longer than at the settles_on count alone.
TEST(ThreadChoice, SettlesOnTheFastestCountAndTriesOthersRarely) {
  const std::vector<MachineCase> cases = {
      {"busy: more threads ever slower", 8, {{{1, 445}, {2, 640}, {4, 810}, {8, 950}}}, 1},
      {"busy: a helper waits for a core", 8, {{{1, 445}, {2, 5730}, {4, 5730}, {8, 5730}}}, 1},
      {"idle: four pay most", 8, {{{1, 1000}, {2, 600}, {4, 400}, {8, 500}}}, 4},
      {"idle: all pay", 8, {{{1, 1000}, {2, 600}, {4, 400}, {8, 300}}}, 8},
      {"idle: eight barely faster than four", 8, {{{1, 1000}, {2, 600}, {4, 400}, {8, 380}}}, 4},
      {"six allowed", 6, {{{1, 1000}, {2, 600}, {4, 400}, {6, 330}}}, 6},
      {"two allowed, two slower", 2, {{{1, 400}, {2, 900}}}, 1},
      {"short frames: two a sixth faster", 2, {{{1, 300'000}, {2, 250'000}}}, 1},
      {"long frames: two a sixth faster", 2, {{{1, 900'000}, {2, 750'000}}}, 2},
      {"busy: helpers faster but often late",
       8,
       {{{1, 445}, {2, 300}, {4, 250}, {8, 250}}, {{2, 3000}, {4, 6000}, {8, 9000}}},
       1},
      {"idle: a late helper now and then",
       8,
       {{{1, 900}, {2, 500}, {4, 300}, {8, 280}}, {{2, 800}, {4, 700}, {8, 3000}}},
       4},
  };
  for (const MachineCase& k : cases) {
    ThreadChoice c;
    paint_frames(c, k.m, k.most, 200);
    const Frames run = paint_frames(c, k.m, k.most, 4000);
    const std::uint64_t stall =
        k.m.stall.contains(k.settles_on) ? k.m.stall.at(k.settles_on) : k.m.cost.at(k.settles_on);
    const std::uint64_t alone = (k.m.cost.at(k.settles_on) * 4 + stall) * 800;
    EXPECT_GE(run.frames.at(k.settles_on), 3900u) << k.machine;
    EXPECT_LE(run.nanos, alone + alone * 3 / 100) << k.machine;
  }
}

// When the machine's load changes, the painter moves to the count now
// settles_on: within a few hundred frames as it grows, within a few thousand
// (a minute of play) as it falls.
TEST(ThreadChoice, FollowsTheLoadOfTheMachine) {
  const Machine idle{{{1, 1000}, {2, 600}, {4, 400}, {8, 500}}};
  const Machine busy{{{1, 1100}, {2, 3000}, {4, 6000}, {8, 9000}}};
  ThreadChoice c;
  paint_frames(c, idle, 8, 300);
  EXPECT_GE(paint_frames(c, idle, 8, 1000).frames[4], 950u);
  paint_frames(c, busy, 8, 300);
  EXPECT_GE(paint_frames(c, busy, 8, 1000).frames[1], 990u);
  paint_frames(c, idle, 8, 3000);
  EXPECT_GE(paint_frames(c, idle, 8, 1000).frames[4], 950u);
}

// A frame the machine ran late does not move the painter off its count.
TEST(ThreadChoice, KeepsItsCountThroughASingleSlowFrame) {
  Machine m{{{1, 1000}, {2, 600}, {4, 400}, {8, 700}}};
  ThreadChoice c;
  paint_frames(c, m, 8, 300);
  ASSERT_EQ(thread_choice::pick(c, 8), 4u);
  thread_choice::record(c, 4, 2000);
  EXPECT_EQ(thread_choice::pick(c, 8), 4u);
}

// On a busy machine a trial of more threads never paints two frames in a
// row with them: each of its frames is paired with one of the count in use,
// so that a stretch of load falls on both, and it ends once they lost two
// pairs.
TEST(ThreadChoice, ATrialOfMoreThreadsAlternatesWithTheCountInUse) {
  const Machine busy{{{1, 445}, {2, 500}, {4, 520}, {8, 540}}};
  ThreadChoice c;
  paint_frames(c, busy, 8, 300);
  unsigned trials = 0;
  for (unsigned f = 0; f < 2000; ++f) {
    const unsigned threads = thread_choice::pick(c, 8);
    thread_choice::record(c, threads, busy.cost.at(threads));
    if (threads == 1) continue;
    ++trials;
    EXPECT_EQ(thread_choice::pick(c, 8), 1u) << "frame " << f;
    thread_choice::record(c, 1, busy.cost.at(1));
  }
  EXPECT_GE(trials, 3u);
}

// A busy machine whose frames stall at random, one in `one_in`, at any count:
// on a machine with other work, the count in use stalls in some trials and
// the count tried in others.
// `alone`: what the same frames would have taken at that count.
Frames paint_random_stalls(ThreadChoice& c, const Machine& m, unsigned one_in, unsigned frames,
                           std::minstd_rand& random, unsigned alone, std::uint64_t& alone_nanos) {
  Frames run;
  for (unsigned f = 0; f < frames; ++f) {
    const unsigned threads = thread_choice::pick(c, 8);
    const bool stalls = random() % one_in == 0;
    const std::uint64_t took = stalls ? m.stall.at(threads) : m.cost.at(threads);
    thread_choice::record(c, threads, took);
    ++run.frames[threads];
    run.nanos += took;
    alone_nanos += stalls ? m.stall.at(alone) : m.cost.at(alone);
  }
  return run;
}

struct StallCase {
  const char* machine;
  Machine m;
  unsigned one_in;
  unsigned settles_on;
  unsigned least_frames;  // of 4000 at settles_on
};

// Frames that stall now and then, on the count in use as well as on the
// count tried, neither move the painter to a count that is really slower nor
// keep it from one that is really faster; over a long run the frames take
// little longer than at the right count alone.
TEST(ThreadChoice, RandomStallsDoNotDecideTheCount) {
  const std::vector<StallCase> cases = {
      {"busy: more threads a little slower, one thread stalls now and then",
       {{{1, 445}, {2, 480}, {4, 500}, {8, 520}}, {{1, 5000}, {2, 480}, {4, 500}, {8, 520}}},
       12,
       1,
       3950},
      {"busy: every count stalls now and then, more threads a little slower",
       {{{1, 445}, {2, 480}, {4, 500}, {8, 520}}, {{1, 4000}, {2, 5000}, {4, 6000}, {8, 7000}}},
       10,
       1,
       3950},
      {"idle: more threads faster, every count stalls now and then",
       {{{1, 1000}, {2, 600}, {4, 400}, {8, 420}}, {{1, 5000}, {2, 3000}, {4, 2000}, {8, 2100}}},
       12,
       4,
       3600},
  };
  for (const StallCase& k : cases) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::minstd_rand random(seed);
      ThreadChoice c;
      std::uint64_t alone = 0;
      paint_random_stalls(c, k.m, k.one_in, 300, random, k.settles_on, alone);
      alone = 0;
      Frames run = paint_random_stalls(c, k.m, k.one_in, 4000, random, k.settles_on, alone);
      EXPECT_GE(run.frames[k.settles_on], k.least_frames) << k.machine << ", seed " << seed;
      EXPECT_LE(run.nanos, alone + alone * 5 / 100) << k.machine << ", seed " << seed;
    }
  }
}

// On a busy machine the load comes in bursts: runs of frames four times as
// slow at every count. On one thread such a run brings no trial of more
// threads sooner, since there a trial costs most; on more threads it brings
// a trial of fewer at once.
TEST(ThreadChoice, RunsOfSlowFramesBringOnlyTrialsOfFewer) {
  const Machine busy{{{1, 445}, {2, 3000}, {4, 6000}, {8, 9000}}};
  const auto burst = [](unsigned f) { return f % 40 < 8 ? 4u : 1u; };
  ThreadChoice c;
  for (unsigned f = 0; f < 300; ++f) {
    const unsigned threads = thread_choice::pick(c, 8);
    thread_choice::record(c, threads, busy.cost.at(threads) * burst(f));
  }
  unsigned wide = 0;
  for (unsigned f = 0; f < 4000; ++f) {
    const unsigned threads = thread_choice::pick(c, 8);
    thread_choice::record(c, threads, busy.cost.at(threads) * burst(f));
    wide += threads > 1 ? 1 : 0;
  }
  EXPECT_LE(wide, 20u);
  const Machine idle{{{1, 1000}, {2, 600}, {4, 400}, {8, 500}}};
  ThreadChoice four;
  paint_frames(four, idle, 8, 300);
  ASSERT_EQ(thread_choice::pick(four, 8), 4u);
  unsigned f = 0;
  for (; f < 8 && thread_choice::pick(four, 8) == 4; ++f) thread_choice::record(four, 4, 4 * 400);
  EXPECT_LT(f, 8u) << "no trial of fewer threads within a run of slow frames";
}

// A player's frames on a fake clock: a paint with n threads takes paint.at(n)
// nanoseconds, and the rest of that frame rest.at(n) (the same at every
// count, or more after a paint whose helpers left the caller to wait for
// its core again), then `pause` more after each frame.
struct Player {
  std::map<unsigned, std::uint64_t> paint;
  std::map<unsigned, std::uint64_t> rest;
  std::uint64_t pause = 0;
};

// Frames by thread count, each a whole paint, as the painter reports them.
std::map<unsigned, unsigned> play(ThreadChoice& c, const Player& p, std::uint64_t& clock,
                                  unsigned frames) {
  std::map<unsigned, unsigned> by_count;
  for (unsigned f = 0; f < frames; ++f) {
    thread_choice::paint_begins(c, clock);
    const std::uint64_t start = clock;
    const unsigned threads = thread_choice::pick(c, 8);
    clock += p.paint.at(threads);
    thread_choice::painted(c, threads, start, clock);
    clock += p.rest.at(threads) + p.pause;
    ++by_count[threads];
  }
  return by_count;
}

struct PlayerCase {
  const char* player;
  Player p;
  unsigned settles_on;
};

// The count is the one whose whole frames are fastest, not whose paints
// are: helpers that make the paint faster but the rest of the frame slower
// by more are not kept.
TEST(ThreadChoice, ChoosesByTheWholeFrameNotByThePaintAlone) {
  const std::map<unsigned, std::uint64_t> paint = {
      {1, 4'000'000}, {2, 2'500'000}, {4, 1'600'000}, {8, 1'500'000}};
  const std::vector<PlayerCase> cases = {
      {"the rest of the frame the same at every count",
       {paint, {{1, 2'000'000}, {2, 2'000'000}, {4, 2'000'000}, {8, 2'000'000}}},
       4},
      {"the caller waits for its core after the helpers' paint",
       {paint, {{1, 2'000'000}, {2, 5'000'000}, {4, 6'000'000}, {8, 7'000'000}}},
       1},
      {"the rest a little slower after more threads",
       {paint, {{1, 2'000'000}, {2, 3'300'000}, {4, 4'300'000}, {8, 4'500'000}}},
       1},
  };
  for (const PlayerCase& k : cases) {
    ThreadChoice c;
    std::uint64_t clock = 1'000'000'000;
    play(c, k.p, clock, 300);
    EXPECT_GE(play(c, k.p, clock, 4000)[k.settles_on], 3900u) << k.player;
  }
}

// A frame far longer than its paint is the player pausing (a menu, a
// hidden window): pauses now and then, on whichever count painted the frame
// before, neither keep the painter from the count whose frames are fastest
// nor move it off that count.
TEST(ThreadChoice, APauseOfThePlayerIsNotAFrame) {
  const Player idle{{{1, 4'000'000}, {2, 2'500'000}, {4, 1'600'000}, {8, 1'800'000}},
                    {{1, 1'000'000}, {2, 1'000'000}, {4, 1'000'000}, {8, 1'000'000}}};
  Player paused = idle;
  paused.pause = 2'000'000'000;
  for (const unsigned every : {5u, 7u, 11u}) {
    ThreadChoice c;
    std::uint64_t clock = 1'000'000'000;
    std::map<unsigned, unsigned> frames;
    for (unsigned f = 0; f < 4300; ++f) {
      const unsigned threads =
          play(c, f % every == every - 1 ? paused : idle, clock, 1).begin()->first;
      if (f >= 300) ++frames[threads];
    }
    EXPECT_GE(frames[4], 3800u) << "a pause every " << every << " frames";
  }
}

TEST(ThreadChoice, OneAllowedOrAPinnedCountIsAlwaysUsed) {
  ThreadChoice c;
  const Machine one{{{1, 100}}};
  EXPECT_EQ(paint_frames(c, one, 1, 50).frames[1], 50u);
  ThreadChoice pinned;
  pinned.pinned = 4;
  const Machine m{{{1, 100}, {4, 900}}};
  EXPECT_EQ(paint_frames(pinned, m, 8, 50).frames[4], 50u);
  EXPECT_EQ(thread_choice::pick(pinned, 2), 2u);  // never more than allowed
}

}  // namespace
