// The requests the game holds for a later tick: put back ahead of those
// appended since it took the list, they stay when a headless run takes what
// the tick left over, and the list's lookups of hits and dead flags follow
// each part.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "tqengine/src/usecode/requests.hpp"

namespace {

using R = ScriptRequest;

const R kFirst{R::Explode{0, 300}};
const R kHit{R::Hit{301, 0, 0, 5, 0}};
const R kDead{R::SetDead{1, 302}};
const R kLater{R::Fall{303}};
const R kLaterHit{R::Hit{304, 0, 0, 5, 0}};

// The game took [kFirst, kHit, kDead], stopped at kHit, and meanwhile
// scripts appended kLater and kLaterHit.
ScriptRequestList after_a_stop() {
  ScriptRequestList list = {kFirst, kHit, kDead};
  const ScriptRequestList taken = requests::take(list);
  requests::append(list, R::Fall{303});
  requests::append(list, R::Hit{304, 0, 0, 5, 0});
  requests::put_back(list, taken, 1);
  return list;
}

TEST(HeldRequests, WhatTheStepDidNotReachIsHeldAheadAndOnlyWhatCameLaterIsLeftOver) {
  ScriptRequestList list = after_a_stop();
  EXPECT_EQ(list, (ScriptRequestList{kHit, kDead, kLater, kLaterHit}));
  EXPECT_EQ(list.held(), 2u);
  EXPECT_FALSE(list.hit_pending(300)) << "carried out: no longer in the list";

  const ScriptRequestList left = requests::take_left_over(list);
  EXPECT_EQ(left, (ScriptRequestList{kLater, kLaterHit}));
  EXPECT_EQ(list, (ScriptRequestList{kHit, kDead}));
  EXPECT_EQ(list.held(), 2u);
  EXPECT_TRUE(list.hit_pending(301));
  EXPECT_TRUE(list.dead_flag_pending(302));
  EXPECT_FALSE(list.hit_pending(304)) << "the later hit left with the rest";
  EXPECT_TRUE(left.hit_pending(304));
  EXPECT_FALSE(left.hit_pending(301));

  // Appended now, a request goes behind the held ones and is left over.
  requests::append(list, R::Fall{303});
  EXPECT_EQ(requests::take_left_over(list), ScriptRequestList{kLater});
  EXPECT_TRUE(requests::take_left_over(list).empty());
}

// The carried-out requests leave the front without the rest moving until
// the storage would grow: however many are appended behind, the held ones
// stay first and in order, and the lookups follow.
TEST(HeldRequests, ManyAppendedBehindTheHeldOnesKeepEveryOneInOrder) {
  ScriptRequestList list;
  for (std::uint16_t i = 0; i < 100; ++i) requests::append(list, R::Hit{i, 0, 0, 1, 0});
  requests::put_back(list, requests::take(list), 60);
  for (std::uint16_t i = 100; i < 400; ++i) requests::append(list, R::Hit{i, 0, 0, 1, 0});
  ASSERT_EQ(list.size(), 340u);
  EXPECT_EQ(list.held(), 40u);
  for (std::uint16_t i = 0; i < 340; ++i) {
    EXPECT_EQ(list[i], (R{R::Hit{static_cast<std::uint16_t>(60 + i), 0, 0, 1, 0}})) << i;
  }
  EXPECT_FALSE(list.hit_pending(59));
  EXPECT_TRUE(list.hit_pending(60));
  EXPECT_TRUE(list.hit_pending(399));
  EXPECT_EQ(requests::take_left_over(list).size(), 300u);
  EXPECT_EQ(list.back(), (R{R::Hit{99, 0, 0, 1, 0}}));
}

// Once the game takes the list again, or it is cleared, nothing is held: a
// headless run's take then leaves nothing behind.
TEST(HeldRequests, TakingOrClearingTheListEndsTheHold) {
  struct Case {
    const char* what;
    std::function<void(ScriptRequestList&)> act;
  };
  const Case cases[] = {
      {"taken by the game", [](ScriptRequestList& l) { requests::take(l); }},
      {"cleared", [](ScriptRequestList& l) { l.clear(); }},
  };
  for (const Case& c : cases) {
    ScriptRequestList list = after_a_stop();
    c.act(list);
    EXPECT_EQ(list.held(), 0u) << c.what;
    requests::append(list, R::Hit{301, 0, 0, 5, 0});
    EXPECT_EQ(requests::take_left_over(list), ScriptRequestList{kHit}) << c.what;
    EXPECT_TRUE(list.empty()) << c.what;
    EXPECT_FALSE(list.hit_pending(301)) << c.what;
  }
}

}  // namespace
