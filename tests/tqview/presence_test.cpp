/*
 * Follows a player's snapshot from its texts to a desktop application that displays it as an
 * activity. A snapshot becomes a region and a line of details, a link passes on what would show
 * something new, and a channel holds it until a loop sends it over a local socket. The loop's
 * tests run it one pass at a time against a fake server, on a clock they move by hand, so its
 * 15-second turns need no real waiting. The final two tests start the real thread, so there the
 * order of sending, moving the clock and dropping the link matters.
 */
#include "tqview/src/platform/presence.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/support/temp_dir.hpp"
#include "tests/tqview/presence_server.hpp"

namespace {

using namespace std::chrono_literals;
using presence_test::FakeServer;
using presence_test::Received;
using presence_test::sets_activity;

constexpr const char* kPresenceId = "1234567890123456789";

// The fields run map, hit points, their maximum, mana, its maximum, kind. So exploring(10) is map
// 3 with HP 10/60, mana 5/20 and kind 0, which reads "Exploring".
PresenceSnapshot exploring(std::uint16_t hit_points) { return {3, hit_points, 60, 5, 20, 0}; }
PresenceSnapshot nothing() { return {}; }

// Reads straight down to the activity's details, so pass it a request that sets an activity, not
// one that clears it.
std::string details_of(const Received& r) { return r.body["args"]["activity"]["details"]; }

// A clock the test moves; atomic, so a running thread may read it.
class TestClock final : public shell::Clock {
 public:
  shell::Instant now() const override {
    return shell::Instant{} + std::chrono::nanoseconds(ns_.load());
  }
  // Time counts from one hour after the clock's zero, which is also the initial value of ns_. So
  // set(0s) gives the same instant as a clock never set, and a state built from now() agrees with
  // a first pass at second 0.
  void set(shell::Duration since_start) { ns_ = (1h + since_start).count(); }

 private:
  std::atomic<std::int64_t> ns_{std::chrono::nanoseconds(1h).count()};
};

TEST(PresenceRegions, MapsNameTheirRegionAndEveryOtherMapIsKessa) {
  // The single numbers between named maps matter: 13 lies between two maps of Ashen Crag and 42
  // just after Dozirazo, yet both are Kessa. Replacing the lookup with wider ranges would fail
  // here. 65535 is the largest map number the type holds.
  const std::vector<std::pair<std::uint16_t, const char*>> cases{
      {3, "the Docks"},
      {5, "the East Road"},
      {6, "the Cemetery"},
      {8, "the Plateau"},
      {12, "Ashen Crag"},
      {14, "Ashen Crag"},
      {16, "Mirrow Lake"},
      {26, "Mirrow Lake"},
      {28, "Mirrow Lake"},
      {31, "the Deep Hall"},
      {37, "Silverstone Isle"},
      {39, "Dozirazo"},
      {40, "Dozirazo"},
      {41, "Dozirazo"},
      {43, "the Star Circle"},
      {49, "the Catacombs"},
      {50, "the Catacombs"},
      {54, "the Shrine"},
      {0, "Kessa"},
      {7, "Kessa"},
      {13, "Kessa"},
      {42, "Kessa"},
      {65535, "Kessa"},
  };
  for (const auto& [map, region] : cases) EXPECT_EQ(presence::region_name(map), region) << map;
}

TEST(PresenceActivity, ShowsRegionKindAndStatisticsWithNegativesAsZero) {
  // The numbers travel as unsigned 16-bit values but count as signed: -3 is stored as 65533 and
  // has to appear as 0, not as 65533 or -3.
  const auto a = presence::activity_of({40, static_cast<std::uint16_t>(-3), 60, 12, 20, 0}, 99);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->state, "In Dozirazo");
  EXPECT_EQ(a->details, "Exploring \u00b7 HP 0/60 \u00b7 Mana 12/20");
  EXPECT_EQ(a->large_image, "logo");
  EXPECT_EQ(a->large_text, "Talvex Q: Kessa");
  EXPECT_EQ(a->start_ms, 99u);
  EXPECT_EQ(
      presence::activity_of({7, 500, 510, static_cast<std::uint16_t>(-32768), 0, 6}, 0)->details,
      "Dead \u00b7 HP 500/510 \u00b7 Mana 0/0");
  EXPECT_EQ(presence::activity_of({7, 0, 0, 0, 0, 0}, 0)->state, "In Kessa");
}

TEST(PresenceActivity, EachKindHasItsTextAndNothingShowsNoActivity) {
  // The position in this list is the kind's number, so the order is part of the check: kind 1 is
  // "In combat" and kind 6 is "Dead". Kind 7, tested below, is the first number past the end.
  const std::vector<const char*> texts{"Exploring",   "In combat",       "Talking", "Reading",
                                       "In the menu", "Watching a film", "Dead"};
  for (std::uint8_t kind = 0; kind < texts.size(); ++kind) {
    const auto a = presence::activity_of({3, 1, 2, 3, 4, kind}, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->details, std::string(texts[kind]) + " \u00b7 HP 1/2 \u00b7 Mana 3/4");
  }
  EXPECT_FALSE(presence::activity_of(nothing(), 0));
  EXPECT_FALSE(presence::activity_of({3, 1, 2, 3, 4, 7}, 0));  // no such kind
}

TEST(PresenceSend, HandsOverOnlySnapshotsThatShowSomethingNew) {
  struct Case {
    const char* what;
    std::vector<PresenceSnapshot> sent;
    std::size_t handed;
  };
  // Differs from nothing() in map and hit points but keeps its kind, so it still shows no activity
  // and counts as the same.
  PresenceSnapshot other_nothing = nothing();
  other_nothing.map = 9;
  other_nothing.hit_points = 4;
  PresenceSnapshot fighting = exploring(10);
  fighting.kind = 1;
  const std::vector<Case> cases{
      {"the first, even of nothing", {nothing()}, 1},
      {"the same twice", {exploring(10), exploring(10)}, 1},
      {"nothing with other numbers", {nothing(), other_nothing}, 1},
      {"another kind", {exploring(10), fighting}, 2},
      {"other hit points", {exploring(10), exploring(11)}, 2},
      {"back and forth", {exploring(10), exploring(11), exploring(10)}, 3},
  };
  for (const Case& c : cases) {
    auto channel = std::make_shared<presence::Channel>();
    // Each case needs a fresh link, because what was sent before decides whether the next snapshot
    // is handed over.
    presence::Link link{presence::Sender(channel), std::nullopt};
    std::size_t handed = 0;
    for (const PresenceSnapshot& s : c.sent) {
      presence::send(link, s);
      // The channel is emptied after each send. Since it keeps just the newest snapshot, taking
      // once at the end would count two hand-overs as one.
      if (channel->take(0ms).newest) ++handed;
    }
    EXPECT_EQ(handed, c.handed) << c.what;
  }
}

TEST(PresenceChannel, TakesTheNewestAndReportsTheCloseOnlyOnceDrained) {
  presence::Channel channel;
  EXPECT_FALSE(channel.take(0ms).newest);
  channel.push(exploring(1));
  channel.push(exploring(2));
  channel.close();
  // A snapshot pushed just before the close still comes out, with closed left false. A reader that
  // stopped at the close without this step would lose the last update.
  const auto first = channel.take(0ms);
  EXPECT_EQ(first.newest, exploring(2));
  EXPECT_FALSE(first.closed);
  EXPECT_TRUE(channel.take(0ms).closed);
  channel.push(exploring(3));  // too late: dropped
  EXPECT_FALSE(channel.take(0ms).newest);
}

// The thread's loop, one pass at a time, against a fake application and a
// clock the test sets.
class PresencePasses : public ::testing::Test {
 protected:
  // Moves the clock, then runs one pass that does not wait for the channel. True means the loop
  // goes on; false means it has ended.
  bool pass_at(int second) {
    clock_.set(std::chrono::seconds(second));
    return presence::pass(state_, channel_, clock_, 0ms);
  }
  void push(const PresenceSnapshot& s) { channel_.push(s); }
  std::filesystem::path socket() const { return dir_ / "discord-ipc-0"; }

  support::TempDir dir_;
  TestClock clock_;
  presence::Channel channel_;
  // Has to stay declared after dir_ and clock_: members are initialised in the order of
  // declaration, and this one reads both, through socket() and now().
  presence::ThreadState state_ =
      presence::thread_state(kPresenceId, 777, {{socket()}, 200ms}, clock_.now());
};

TEST_F(PresencePasses, FirstPassClearsBeforeAnySnapshotThenStaysQuiet) {
  FakeServer server(socket());
  EXPECT_TRUE(pass_at(0));
  // These passes cross the turns at seconds 15 and 30. With nothing new to show, neither of them
  // sends a request, so the count stays at one.
  for (int s = 1; s < 40; ++s) EXPECT_TRUE(pass_at(s));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(sets_activity(requests[0]));
}

TEST_F(PresencePasses, HitPointsChangingEverySecondUpdateEvery15SecondsWithTheNewest) {
  FakeServer server(socket());
  std::vector<std::pair<int, std::string>> shown;
  for (int s = 0; s <= 50; ++s) {
    // Nothing is pushed at second 0, so the first pass sends its clear. Later the push comes
    // before the pass, which is why the update at second 15 carries 15 hit points and not 14.
    if (s > 0) push(exploring(static_cast<std::uint16_t>(s)));
    // Comparing the count before and after the pass tells at which second a request went out.
    // Clears are left out of the list and checked at the end.
    const std::size_t before = server.requests().size();
    ASSERT_TRUE(pass_at(s));
    const auto requests = server.requests();
    if (requests.size() > before && sets_activity(requests.back()))
      shown.emplace_back(s, details_of(requests.back()));
  }
  const std::vector<std::pair<int, std::string>> expected{
      {15, "Exploring \u00b7 HP 15/60 \u00b7 Mana 5/20"},
      {30, "Exploring \u00b7 HP 30/60 \u00b7 Mana 5/20"},
      {45, "Exploring \u00b7 HP 45/60 \u00b7 Mana 5/20"},
  };
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_FALSE(sets_activity(server.requests()[0]));  // the first pass's clear
}

TEST_F(PresencePasses, SwitchingOffClearsWithin15SecondsAndOnAgainShowsWithin15) {
  FakeServer server(socket());
  ASSERT_TRUE(pass_at(0));
  push(exploring(10));
  for (int s = 1; s <= 15; ++s) ASSERT_TRUE(pass_at(s));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(sets_activity(server.requests()[1]));

  push(nothing());  // the option switched off
  // The turn at second 15 was used for the activity, so the clear has to wait for second 30 like
  // any other update.
  for (int s = 16; s < 30; ++s) ASSERT_TRUE(pass_at(s));
  EXPECT_EQ(server.requests().size(), 2u);
  ASSERT_TRUE(pass_at(30));
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_FALSE(sets_activity(server.requests()[2]));

  // The same snapshot as before, but a clear came between, so it is new again and goes out at
  // second 45.
  push(exploring(10));  // on again
  for (int s = 31; s < 45; ++s) ASSERT_TRUE(pass_at(s));
  EXPECT_EQ(server.requests().size(), 3u);
  ASSERT_TRUE(pass_at(45));
  ASSERT_EQ(server.requests().size(), 4u);
  EXPECT_TRUE(sets_activity(server.requests()[3]));
}

TEST_F(PresencePasses, NoApplicationIsSilentAndALaterOneIsReachedAtTheNextTurn) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // With no socket to connect to, this attempt fails but still uses up the turn, so the next
  // attempt comes at second 15.
  ASSERT_TRUE(pass_at(0));
  push(exploring(10));
  for (int s = 1; s < 5; ++s) ASSERT_TRUE(pass_at(s));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  FakeServer server(socket());  // the application opens
  for (int s = 5; s < 15; ++s) ASSERT_TRUE(pass_at(s));
  EXPECT_EQ(server.connections(), 0);
  ASSERT_TRUE(pass_at(15));
  EXPECT_EQ(server.connections(), 1);
  ASSERT_EQ(server.requests().size(), 1u);
  // The first request on the late connection already carries the waiting snapshot; no clear goes
  // ahead of it.
  EXPECT_EQ(details_of(server.requests()[0]), "Exploring \u00b7 HP 10/60 \u00b7 Mana 5/20");
}

TEST_F(PresencePasses, AFailedReplyDropsTheConnectionAndTheNextTurnReconnects) {
  // A refusal, a hang-up and silence must all have the same effect. Directory, clock, channel and
  // state are made anew for each, so no failure carries over to the next.
  for (const presence_test::Answer& failing :
       {presence_test::Answer(presence_test::refuse_requests),
        presence_test::Answer(presence_test::hang_up_on_requests),
        presence_test::Answer(presence_test::answer_nothing)}) {
    support::TempDir dir;
    TestClock clock;
    presence::Channel channel;
    auto state =
        presence::thread_state(kPresenceId, 777, {{dir / "discord-ipc-0"}, 50ms}, clock.now());
    FakeServer server(dir / "discord-ipc-0", presence_test::answer_all);
    const auto at = [&](int second) {
      clock.set(std::chrono::seconds(second));
      return presence::pass(state, channel, clock, 0ms);
    };
    ASSERT_TRUE(at(0));
    // Switched only after the first pass, so that connecting and the opening clear succeed and it
    // is the update that fails.
    server.set_answer(failing);
    channel.push(exploring(10));
    ASSERT_TRUE(at(15));  // the update fails: the connection goes
    EXPECT_FALSE(state.client);
    server.set_answer(presence_test::answer_all);
    // The server answers again from here on, yet no new connection appears before second 30: a
    // failed update uses up its turn too.
    for (int s = 16; s < 30; ++s) ASSERT_TRUE(at(s));
    EXPECT_EQ(server.connections(), 1);
    ASSERT_TRUE(at(30));  // the snapshot counted as not sent: tried again
    EXPECT_EQ(server.connections(), 2);
    const auto requests = server.requests();
    // The server also recorded the failed update, so the three are the clear, the failed update
    // and its repeat on the second connection.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].connection, 2);
    EXPECT_EQ(details_of(requests[2]), "Exploring \u00b7 HP 10/60 \u00b7 Mana 5/20");
    ASSERT_TRUE(at(31));
    EXPECT_EQ(server.requests().size(), 3u);  // sent now: nothing more
  }
}

TEST_F(PresencePasses, AClosedChannelClearsTheActivityClosesTheConnectionAndEnds) {
  FakeServer server(socket());
  ASSERT_TRUE(pass_at(0));
  push(exploring(10));
  ASSERT_TRUE(pass_at(15));
  channel_.close();
  // Second 16 is no turn, the next being 30. The closing clear does not wait for one.
  EXPECT_FALSE(pass_at(16));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(sets_activity(requests[1]));
  EXPECT_FALSE(sets_activity(requests[2]));
  EXPECT_TRUE(server.wait_gone(2s));
  EXPECT_FALSE(state_.client);
}

TEST_F(PresencePasses, AClosedChannelWithoutConnectionEndsWithoutConnecting) {
  ASSERT_TRUE(pass_at(0));  // no application yet
  channel_.close();
  FakeServer server(socket());
  // Second 20 is past the turn at 15, so an open channel would have let this pass connect. The
  // closed one ends the loop first.
  EXPECT_FALSE(pass_at(20));
  EXPECT_EQ(server.connections(), 0);
}

// The running thread, started as the player starts it.
TEST(PresenceThread, ShowsTheNewestAndDroppingTheLinkClearsAndEndsIt) {
  support::TempDir dir;
  FakeServer server(dir / "discord-ipc-0");
  auto clock = std::make_shared<TestClock>();
  presence::RunOptions options{{{dir / "discord-ipc-0"}, 500ms}, clock, 2ms};
  auto link = presence::start(std::move(options));
  ASSERT_TRUE(link);
  // Waiting for the clear before sending fixes the order of requests. Otherwise the first pass
  // might already find the snapshot and the indexes below would shift.
  ASSERT_TRUE(server.wait_requests(1, 2s));  // the first pass clears
  presence::send(*link, exploring(21));
  // Moved after the send, so the snapshot is already in the channel when the turn falls due.
  clock->set(15s);
  ASSERT_TRUE(server.wait_requests(2, 2s));
  EXPECT_EQ(details_of(server.requests()[1]), "Exploring \u00b7 HP 21/60 \u00b7 Mana 5/20");

  // Fetched before the reset, because the link is gone afterwards and the channel is what tells
  // when the thread has finished.
  const auto channel = link->sender.channel();
  link.reset();
  EXPECT_TRUE(channel->wait_finished(2s));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(sets_activity(requests[2]));
}

// The player leaves the thread running at exit; it must end by itself
// soon after the App is gone, also while the peer says nothing.
TEST(PresenceThread, EndsPromptlyOnceTheSenderGoesEvenWithASilentPeer) {
  support::TempDir dir;
  FakeServer server(dir / "discord-ipc-0", presence_test::answer_nothing);
  presence::RunOptions options{
      {{dir / "discord-ipc-0"}, 100ms}, std::make_shared<TestClock>(), 2ms};
  auto link = presence::start(std::move(options));
  ASSERT_TRUE(link);
  const auto channel = link->sender.channel();
  // Taken just before the link goes, so the limit of one second covers only the ending, including
  // any wait for a reply that never comes.
  const auto t0 = std::chrono::steady_clock::now();
  link.reset();
  EXPECT_TRUE(channel->wait_finished(2s));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
}

}  // namespace
