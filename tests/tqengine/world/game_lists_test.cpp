/*
 * Checks small list helpers on plain values, without a World. The first three filter: followers
 * down to pids, map entries down to the listed ones, and text down to its numbers. The rest work
 * out the order in which the frames of an animation play, for one sequence and for several joined
 * together.
 */
#include "tqengine/src/world/game_lists.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tqengine/src/world/step_lists.hpp"

namespace {

using Steps = std::vector<std::uint64_t>;
using GameListsNumbers = std::vector<std::uint32_t>;

// Carries just the two fields waiting_pids needs here, the pid to report and the actor to compare.
struct FakeFollower {
  std::uint16_t pid = 0;
  ItemNumber actor = 0;
};

TEST(WaitingPids, ListsThePidOfEachFollowerOfTheItemInListOrder) {
  // Pid 0 is reported like the others and isn't taken as a missing one.
  const std::vector<FakeFollower> followers = {{7, 300}, {3, 301}, {9, 300}, {0, 300}};
  EXPECT_EQ(path::waiting_pids(followers, 300), (std::vector<std::uint16_t>{7, 9, 0}));
  EXPECT_TRUE(path::waiting_pids(followers, 5).empty());
}

TEST(RetainInList, KeepsTheEntriesNamedByTheListAndFreesTheOthers) {
  std::map<ItemNumber, std::unique_ptr<int>> entries;
  for (const ItemNumber n : {3, 5, 8, 300}) entries[n] = std::make_unique<int>(n);
  // Unsorted, with 5 twice and with 2, which has no entry; neither may add an entry or drop one.
  const std::vector<ItemNumber> keep = {300, 2, 5, 5};
  game::retain_in_list(entries, keep);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(*entries.at(5), 5);
  EXPECT_EQ(*entries.at(300), 300);
}

TEST(NumbersInText, ReadsUnsignedDecimalWordsAndSkipsTheRest) {
  struct Row {
    std::string text;
    GameListsNumbers numbers;
  };
  // A word counts only as a whole: digits after at most one plus sign, with a value that fits 32
  // bits. 4294967295 is kept, while 4294967296 is skipped rather than clamped or wrapped.
  const std::vector<Row> rows = {
      {"12 +7 x -3 99999999999 5", {12, 7, 5}},
      {"4294967295 4294967296 0 007", {4294967295u, 0, 7}},
      {"+ - ++1 +-1 1+ 1x 0x10", {}},
      {"  \t1\n\r2\v3\f", {1, 2, 3}},
      // no-break space, ideographic space and line separator split words
      {"1\u00a02\u30003\u20284", {1, 2, 3, 4}},
      // other characters are part of the word
      {"1\u00e92 8", {8}},
      {"", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(persist::numbers_in_text(r.text), r.numbers) << r.text;
}

TEST(StepSequence, RunsTheWholeRingWithoutTheHalfFlag) {
  struct Row {
    std::uint32_t flags;
    std::uint64_t n;
    bool same;
    Steps steps;
  };
  // A ring of one frame plays frame 0 even when the lead-in would be skipped, and a ring of none
  // still yields one step, so the sequence isn't empty.
  const std::vector<Row> rows = {
      {0, 4, false, {0, 1, 2, 3}}, {0, 4, true, {0, 1, 2, 3}},
      {4, 4, true, {1, 2, 3}},  // a lead-in frame skipped when the action goes on
      {4, 4, false, {0, 1, 2, 3}}, {4, 1, true, {0}},
      {0, 0, false, {0}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(anim::step_sequence(r.flags, r.n, 0, r.same), r.steps) << r.flags << " " << r.n;
  }
}

TEST(StepSequence, PlaysTwoHalvesWithTheHalfFlag) {
  struct Row {
    std::uint32_t flags;
    std::uint64_t n;
    std::uint8_t reverse;
    Steps steps;
  };
  // With 8 frames the halves meet at 4: reverse 0 starts there, reverse 1 plays up to it. Flags 5
  // with reverse 1 start at 7 and go on at 1, passing over frame 0.
  const std::vector<Row> rows = {
      {1, 8, 0, {4, 5, 6, 7}}, {1, 8, 1, {0, 1, 2, 3}}, {5, 8, 0, {4, 5, 6}},  // stops before n - 1
      {5, 8, 1, {7, 1, 2, 3}},                  // wraps from n - 1 to the frame after the lead-in
      {5, 8, 9, {7, 1, 2, 3}}, {1, 1, 1, {0}},  // nothing to walk: the start, within the ring
      {5, 2, 0, {1}},                           // from 1 up to 1 yields nothing
      {5, 0, 1, {0}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(anim::step_sequence(r.flags, r.n, r.reverse, false), r.steps)
        << r.flags << " " << r.n << " " << int{r.reverse};
  }
}

TEST(StepSequences, ConcatenatesOneSequencePerByte) {
  const std::vector<std::uint8_t> reverse = {0, 1, 0};
  // With flags 5 and 4 frames, byte 0 gives {2} and byte 1 gives {3, 1}, so the three bytes join
  // to 2, 3, 1, 2.
  EXPECT_EQ(actors::step_sequences(reverse, 5, 4), (Steps{2, 3, 1, 2}));
  EXPECT_TRUE(actors::step_sequences({}, 5, 4).empty());
}

}  // namespace
