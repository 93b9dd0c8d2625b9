// The request kinds that change the world and the Avatar beside it, each
// carried out from a request list built by hand over a small Game.
#include "tqengine/src/run/world_requests.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/anim_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {

using R = ScriptRequest;

// Appends the requests in argument order and carries out the whole list in one go, so a test can
// check what a request does to those behind it. The list lives in the script machine, so the game
// must have scripts; tests without them call game::world_requests::carry_out directly.
template <class... Kinds>
void carry_out(Game& g, const Kinds&... kinds) {
  (requests::append(g.scripts->machine.requests, kinds), ...);
  game::TickScratch scratch;
  ASSERT_TRUE(game::carry_out_requests(g, scratch));
}

Game scripted_game() { return support::GameBuilder().scripts().build(); }

// Makes a process without script code and returns its pid, to stand for the one that waits on a
// request.
std::uint16_t world_requests_waiting_process(Game& g) {
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
}

StoredItem stored(std::uint32_t shape, std::int32_t x, std::int32_t y, std::int32_t z = 0) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = y;
  s.z = z;
  return s;
}

// --- Food ---------------------------------------------------------------

struct FeedCase {
  // The first four values are set before the request, the last two are expected after it.
  std::uint16_t hunger;
  std::int16_t food;
  std::uint8_t strength;
  std::int16_t hit_points;
  std::uint16_t hunger_after;
  std::int16_t hit_points_after;
};

class Feeding : public testing::TestWithParam<FeedCase> {};

// Hunger falls by the food and stays within 0 and 200. Hit points change by the old hunger / 4
// minus the new hunger / 4, which can be negative: food of -50 takes hunger from 190 to 200
// instead of 240, and 47 - 50 costs 3 points, 20 to 17.
TEST_P(Feeding, HungerFallsAndEachFourPointsGoneHeal) {
  const FeedCase c = GetParam();
  Game g = scripted_game();
  g.vitals.hunger = c.hunger;
  g.npc_stats[kAvatar].strength = c.strength;
  g.npc_stats[kAvatar].hit_points = c.hit_points;
  carry_out(g, R::Feed{c.food});
  EXPECT_EQ(g.vitals.hunger, c.hunger_after);
  EXPECT_EQ(g.npc_stats[kAvatar].hit_points, c.hit_points_after);
}

INSTANTIATE_TEST_SUITE_P(WorldRequests, Feeding,
                         testing::Values(
                             // 6 / 4 - 0 / 4: one point, the food beyond the hunger wasted.
                             FeedCase{6, 10, 10, 15, 0, 16},
                             // Healing stops at twice the strength...
                             FeedCase{200, 200, 8, 14, 0, 16},
                             // ...but never takes away what the Avatar had above it.
                             FeedCase{100, 100, 5, 30, 0, 30},
                             // The quarters truncate on their own: 7 / 4 - 2 / 4 = 1.
                             FeedCase{7, 5, 10, 3, 2, 4},
                             // Food below 0 makes it hungrier, up to the most there is.
                             FeedCase{190, -50, 10, 20, 200, 17}));

TEST(WorldRequests, FeedingADeadAvatarOrOneWithoutARecordOnlyStillsHunger) {
  Game g = scripted_game();
  g.vitals.hunger = 40;
  g.npc_stats[kAvatar].strength = 10;
  g.npc_stats[kAvatar].hit_points = 3;
  // Alive, it would have gained 40 / 4 = 10 points. Dead, it keeps its 3, but the hunger still
  // goes.
  g.npc_stats[kAvatar].dead = true;
  carry_out(g, R::Feed{40});
  EXPECT_EQ(g.vitals.hunger, 0);
  EXPECT_EQ(g.npc_stats[kAvatar].hit_points, 3);

  // Leaves only record 0, so the Avatar has none. The hunger is kept in the vitals and can still
  // be stilled.
  g.npc_stats.resize(1);
  g.vitals.hunger = 40;
  carry_out(g, R::Feed{40});
  EXPECT_EQ(g.vitals.hunger, 0);
}

// --- Time of day ----------------------------------------------------------

TEST(WorldRequests, SettingTheHoursRunsTheSchedulesAgainEvenWithinTheSameHour) {
  Game g = scripted_game();
  // 700 ticks into hour 5, with the cache already at 5. A pass that waited for the hour to change
  // would not come.
  game::clock::set_time(g.clock, 5 * game::kTicksPerHour + 700);
  game::clock::note_hour(g.clock);
  ASSERT_EQ(g.clock.hour_cache, 5u);

  carry_out(g, R::SetHours{5});
  // 5 * 27000: the request sets the full hour and drops the 700 ticks past it.
  EXPECT_EQ(g.clock.time, 135000u);
  EXPECT_FALSE(g.clock.hour_cache.has_value()) << "the schedule pass runs on the next tick";

  game::TickScratch scratch;
  game::clock::check_hour(g, scratch);
  EXPECT_EQ(g.clock.hour_cache, 5u);
}

// --- Sprites --------------------------------------------------------------

TEST(WorldRequests, ASpriteTakesTheNextFreeNumberFromTheCounter) {
  Game g = scripted_game();
  support::lay(g, g.world, 300, stored(1, 100, 100));
  // The counter points at a number already in use, so the search passes over 300, takes 301 and
  // leaves the counter one further on.
  world::set_next_number(g.world, 300);
  // The values are the waiting process, the shape, the first and last frame, the repeats and the
  // delay, then the point.
  carry_out(g, R::Sprite{0, 2, 0, 3, 1, 1, {50, 60, 8}});
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  EXPECT_EQ(g.timers.item_timers[0].item, 301);
  EXPECT_EQ(g.world.next_number(), 302);

  // A counter below the item range is lifted to 256, the first number that is not an NPC slot.
  world::set_next_number(g.world, 10);
  carry_out(g, R::Sprite{0, 2, 0, 3, 1, 1, {50, 60, 8}});
  ASSERT_EQ(g.timers.item_timers.size(), 2u);
  EXPECT_EQ(g.timers.item_timers[1].item, 256) << "numbers below 256 are NPC slots";
  EXPECT_EQ(g.world.next_number(), 257);
}

TEST(WorldRequests, ASpriteLiesAtThePointAsATemporaryItemShowingItsFirstFrame) {
  Game g = scripted_game();
  const std::uint16_t pid = world_requests_waiting_process(g);
  carry_out(g, R::Sprite{pid, 5, 4, 9, 2, 3, {500, 600, 16}});
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  const ItemTimer& t = g.timers.item_timers[0];
  // The item number is compared with itself because the counter chooses it; all other fields are
  // fixed by the request. The third value, 4, is the frame being shown, which begins at the first
  // frame.
  EXPECT_EQ(t, (ItemTimer{4, 9, 4, 2, 3, 0, pid, t.item}));
  const Item* it = world::find(g.world, t.item);
  ASSERT_NE(it, nullptr);
  // Compares the whole record, so the sprite must carry nothing beyond its place, shape, frame and
  // the temporary flag.
  EXPECT_EQ(
      it->stored,
      (StoredItem{
          .x = 500, .y = 600, .z = 16, .shape = 5, .frame = 4, .flags = itemflag::kTemporary}));
  EXPECT_EQ(it->holder.kind, holder::kWorld);
  EXPECT_EQ(it->off_map, 0);
  EXPECT_FALSE(vm::find(g.scripts->machine, pid)->finished) << "the timer finishes it when done";
}

struct SpriteCase {
  // What the request asks for; the row below holds what the timer must have made of it.
  std::int32_t first, second, repeats, delay;
  std::uint32_t last, cycles, delay_after;
};

class SpriteTimers : public testing::TestWithParam<SpriteCase> {};

// A last frame below the first is raised to it, and repeats and delay are raised to at least 1.
// The request 7 to 3 with zeros therefore shows frame 7 for one cycle with a delay of 1, and
// negative values end the same way.
TEST_P(SpriteTimers, NeverRunBackwardsAndRunAtLeastOnceATickAtATime) {
  const SpriteCase c = GetParam();
  Game g = scripted_game();
  carry_out(g, R::Sprite{0, 2, c.first, c.second, c.repeats, c.delay, {}});
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  const ItemTimer& t = g.timers.item_timers[0];
  EXPECT_EQ(t.first_frame, static_cast<std::uint32_t>(c.first));
  EXPECT_EQ(t.last_frame, c.last);
  EXPECT_EQ(t.cycles_left, c.cycles);
  EXPECT_EQ(t.delay, c.delay_after);
}

INSTANTIATE_TEST_SUITE_P(WorldRequests, SpriteTimers,
                         testing::Values(SpriteCase{3, 7, 2, 4, 7, 2, 4},
                                         SpriteCase{7, 3, 0, 0, 7, 1, 1},
                                         SpriteCase{5, 5, -3, -1, 5, 1, 1}));

TEST(WorldRequests, ASpriteWithNoNumberLeftIsNotMadeAndItsProcessGoesOn) {
  Game g = scripted_game();
  // Uses up all item numbers, so the sprite's search finds none free.
  for (std::uint32_t i = 0; i < kItemNumberCount; ++i)
    ASSERT_TRUE(world::add_item(g.world, *g.world_data, stored(1, 0, 0), false));
  const std::size_t records = g.world.items().size();
  const std::uint16_t pid = world_requests_waiting_process(g);
  const std::uint16_t bystander = world_requests_waiting_process(g);
  carry_out(g, R::Sprite{pid, 2, 0, 3, 1, 1, {}});
  EXPECT_TRUE(g.timers.item_timers.empty());
  EXPECT_EQ(g.world.items().size(), records);
  // The process has to be finished here, since no timer exists that would do it later and the
  // script would wait forever. The result is 0.
  EXPECT_TRUE(vm::find(g.scripts->machine, pid)->finished);
  EXPECT_EQ(vm::find(g.scripts->machine, pid)->result, 0);
  // Only the process named in the request is let go, not others that happen to wait.
  EXPECT_FALSE(vm::find(g.scripts->machine, bystander)->finished);
}

TEST(WorldRequests, ASpritePastTheMostTimersIsNotMadeAndItsProcessGoesOn) {
  struct Case {
    std::size_t running;
    bool made;
  };
  constexpr std::size_t kMost = game::timers::kMaxItemTimers;
  // The two sides of the limit: with one place left the sprite is made, with none it is not.
  for (const Case c : {Case{kMost - 1, true}, Case{kMost, false}}) {
    Game g = scripted_game();
    // Timers whose items are long gone count all the same.
    g.timers.item_timers.assign(c.running, ItemTimer{0, 9, 0, 1, 1, 0, 0, 300});
    const std::size_t records = g.world.items().size();
    const std::uint16_t pid = world_requests_waiting_process(g);
    // The second request shows that a sprite that could not be made doesn't stop the list.
    carry_out(g, R::Sprite{pid, 2, 0, 3, 1, 1, {}}, R::SetHours{5});
    EXPECT_EQ(g.timers.item_timers.size(), c.running + (c.made ? 1 : 0)) << c.running;
    EXPECT_EQ(g.world.items().size(), records + (c.made ? 1 : 0)) << c.running;
    const Process* p = vm::find(g.scripts->machine, pid);
    // When the sprite is made, its process keeps waiting for the timer; when it is not, the
    // process is finished at once.
    EXPECT_EQ(p->finished, !c.made) << c.running;
    EXPECT_EQ(p->result, 0);
    EXPECT_EQ(g.clock.time, 135000u) << "the requests behind it are carried out";
  }
}

// --- Practice -------------------------------------------------------------

struct PracticeGame {
  // Three different values, so a test would notice if the wrong stat had grown.
  PracticeGame() : g(scripted_game()) {
    NpcStats& a = g.npc_stats[kAvatar];
    a.strength = 10;
    a.dexterity = 11;
    a.intelligence = 12;
  }
  // Uses the same numbering as the practice counters: 0 strength, 1 dexterity, 2 intelligence.
  std::uint8_t stat(std::uint32_t i) const {
    const NpcStats& a = g.npc_stats[kAvatar];
    return i == 0 ? a.strength : i == 1 ? a.dexterity : a.intelligence;
  }
  Game g;
};

class PracticeOfEachStat : public testing::TestWithParam<std::uint32_t> {};

// 640 + 10 = 650 is past 649, so the stat grows without a draw and its counter starts again from
// 0. The other two counters stay as they were.
TEST_P(PracticeOfEachStat, GrowsItForSureOncePastSixHundredFortyNine) {
  const std::uint32_t i = GetParam();
  PracticeGame p;
  p.g.vitals.practice[i] = 640;
  const std::uint8_t before = p.stat(i);
  // A copy of the generator from before the request; equal states afterwards mean that no number
  // was drawn.
  const XorShift32 rng = p.g.world.rng;
  carry_out(p.g, R::Practice{10, i});
  EXPECT_EQ(p.stat(i), before + 1);
  EXPECT_EQ(p.g.vitals.practice[i], 0u);
  EXPECT_EQ(p.g.world.rng.state, rng.state) << "a full counter draws nothing";
  for (std::uint32_t other = 0; other < 3; ++other)
    if (other != i) EXPECT_EQ(p.g.vitals.practice[other], 0u);
}

INSTANTIATE_TEST_SUITE_P(WorldRequests, PracticeOfEachStat, testing::Values(0u, 1u, 2u));

TEST(WorldRequests, BelowTheTopPracticeGrowsAStatByOneDraw) {
  PracticeGame p;
  // At 649 the draw is taken modulo 1: it always hits.
  p.g.vitals.practice[0] = 639;
  // The copy is moved on by one draw after the request, so equal states prove that exactly one
  // number was used.
  XorShift32 rng = p.g.world.rng;
  carry_out(p.g, R::Practice{10, 0});
  EXPECT_EQ(p.stat(0), 11);
  EXPECT_EQ(p.g.vitals.practice[0], 0u);
  rng.next();
  EXPECT_EQ(p.g.world.rng.state, rng.state);

  // From 0, one point: the draw decides modulo 649.
  rng = p.g.world.rng;
  // The modulus is 650 minus the new counter: 1 at 649, and 649 at 1. The outcome depends on the
  // generator's state, so the test works it out first and expects either a grown stat with an
  // empty counter, or the old stat with the counter at 1.
  const bool hits = rng.next() % 649 == 0;
  carry_out(p.g, R::Practice{1, 1});
  EXPECT_EQ(p.stat(1), hits ? 12 : 11);
  EXPECT_EQ(p.g.vitals.practice[1], hits ? 0u : 1u);
  EXPECT_EQ(p.g.world.rng.state, rng.state);
}

// The limit looks at the stat before it grows: 24 still becomes 25, and from 25 on the request is
// ignored. Practice is not even saved up in the counter.
TEST(WorldRequests, PracticeTeachesNothingAboveTwentyFour) {
  PracticeGame p;
  p.g.npc_stats[kAvatar].strength = 25;
  p.g.npc_stats[kAvatar].dexterity = 24;
  p.g.vitals.practice = {640, 640, 0};
  carry_out(p.g, R::Practice{10, 0}, R::Practice{10, 1});
  EXPECT_EQ(p.stat(0), 25);
  EXPECT_EQ(p.g.vitals.practice[0], 640u) << "not even the counter";
  EXPECT_EQ(p.stat(1), 25) << "24 may still grow";
}

TEST(WorldRequests, PracticeOfNothingOrOfAStatThatIsNoneChangesNothing) {
  PracticeGame p;
  p.g.vitals.practice = {640, 640, 640};
  // Stat 3 does not exist, 0 points are nothing, and a negative amount must not lower the counter
  // or wrap it into a huge one.
  carry_out(p.g, R::Practice{10, 3}, R::Practice{0, 0}, R::Practice{-700, 1});
  EXPECT_EQ(p.g.vitals.practice, (std::array<std::uint32_t, 3>{640, 640, 640}));
  EXPECT_EQ(p.stat(0), 10);
  EXPECT_EQ(p.stat(1), 11);

  // Without a record there is no stat to grow, so the counter is left alone as well.
  p.g.npc_stats.resize(1);
  carry_out(p.g, R::Practice{10, 0});
  EXPECT_EQ(p.g.vitals.practice[0], 640u) << "no Avatar record";
}

TEST(WorldRequests, ALoadedCounterNearItsTopStopsThereInsteadOfWrapping) {
  PracticeGame p;
  // Adding 0x20 goes past the 32-bit range and would wrap to 0x10, which is 16. The counter stops
  // at its top instead, which is past 649, so the stat grows for sure.
  p.g.vitals.practice[0] = 0xFFFFFFF0u;
  const XorShift32 rng = p.g.world.rng;
  carry_out(p.g, R::Practice{0x20, 0});
  EXPECT_EQ(p.stat(0), 11);
  EXPECT_EQ(p.g.vitals.practice[0], 0u);
  EXPECT_EQ(p.g.world.rng.state, rng.state) << "wrapped to 16, it would have drawn";
}

// --- The dead mark --------------------------------------------------------

TEST(WorldRequests, SetDeadMarksOnlyNpcsWithAStatsRecord) {
  Game g = scripted_game();
  g.npc_stats.resize(10);
  g.npc_stats[6].dead = true;
  // The first value is the mark, with 0 taking it away, and the second the NPC. With ten records
  // the numbers go from 0 to 9, so 20 and 300 have none.
  carry_out(g, R::SetDead{1, 5}, R::SetDead{0, 6}, R::SetDead{1, 20}, R::SetDead{1, 300});
  EXPECT_TRUE(g.npc_stats[5].dead);
  EXPECT_FALSE(g.npc_stats[6].dead);
  EXPECT_EQ(g.npc_stats.size(), 10u) << "no record is made for 20 or 300";
}

// --- The chaos spell ------------------------------------------------------

constexpr std::uint32_t kChaos = 592;
constexpr std::uint32_t kOther = 591;

Game chaos_game() {
  // Both shapes get a size and, through the archive below, a class with event 1. An item left out
  // is therefore left out for its shape or its place and not for want of a script.
  Game g = support::GameBuilder()
               .shape(kOther, {.x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kChaos, {.x_size = 1, .y_size = 1, .z_size = 1})
               .scripts()
               .build();
  const auto uc = support::assemble(R"(
class Other 591
event 1
  end
class Chaos 592
event 1
  end
)");
  // Put in after the build, in place of the archive the builder supplied.
  g.scripts->archive = uc.file();
  return g;
}

// One item for each process in the machine's order, so the list shows which items were used and in
// which sequence.
std::vector<std::uint16_t> items_of_processes(const Game& g) {
  std::vector<std::uint16_t> items;
  for (const Process& p : g.scripts->machine.processes) items.push_back(p.item);
  return items;
}

TEST(WorldRequests, IgniteChaosUsesTheChaosItemsNearThePointInSearchOrder) {
  Game g = chaos_game();
  support::lay(g, g.world, 400, stored(kChaos, 1100, 1000));
  support::lay(g, g.world, 300, stored(kChaos, 1000, 1150));
  // Lies on the very point but has the wrong shape. Item 303 has the right shape and the same
  // place, but was laid with false as the last argument, and is left out too.
  support::lay(g, g.world, 301, stored(kOther, 1000, 1000));
  support::lay(g, g.world, 302, stored(kChaos, 1250, 1000));  // 218 units out to its edge
  support::lay(g, g.world, 303, stored(kChaos, 1000, 1000), false);
  carry_out(g, R::IgniteChaos{1000, 1000});
  // 400 comes before 300, so the order is that of the search through the world and not that of the
  // item numbers.
  EXPECT_EQ(items_of_processes(g), (std::vector<std::uint16_t>{400, 300}));
}

TEST(WorldRequests, IgniteChaosWithoutScriptsDoesNothing) {
  Game g = chaos_game();
  // Lies exactly on the point, so there is something the spell would use if it ran.
  support::lay(g, g.world, 400, stored(kChaos, 1000, 1000));
  g.scripts.reset();
  // Called directly, since the request list went away with the script machine.
  game::world_requests::carry_out(g, R::IgniteChaos{1000, 1000});
  EXPECT_EQ(world::find(g.world, 400)->stored.shape, kChaos);
}

// --- Grant peace ----------------------------------------------------------

constexpr std::uint32_t kWorldRequestsAvatarShape = 1;

Game peace_game(bool wind_up, std::uint32_t frame = 120) {
  Game g = support::GameBuilder()
               .shape(kWorldRequestsAvatarShape, {.x_size = 1, .y_size = 1})
               .scripts()
               .build();
  support::AnimWriter anims;
  // The table holds this action in either case. Without the wind-up, the Avatar's shape has
  // animations but lacks action 27.
  anims.action(kWorldRequestsAvatarShape, 2, support::simple_action(1, 100));
  if (wind_up) anims.action(kWorldRequestsAvatarShape, 27, support::simple_action(4, 300, 0, 1));
  const Bytes table = anims.build();
  // The number of shapes isn't stored separately here; it is worked out from the size of the table
  // and passed to the parser.
  g.data->anim = anim::parse(table, anim::shape_count(table.size()));
  StoredItem avatar = stored(kWorldRequestsAvatarShape, 500, 500);
  avatar.npc = kAvatar;
  avatar.frame = frame;  // 120: standing, facing direction 2
  support::lay(g, g.world, kAvatar, avatar);
  return g;
}

// The spell leaves three things that must agree: a process without script code, a running sequence
// that names its pid, and the wind-up animation whose length sets the countdown.
TEST(WorldRequests, GrantPeaceStartsTheTargetSequenceWithANativeProcessAndTheWindUp) {
  Game g = peace_game(true);
  carry_out(g, R::GrantPeace{});
  ASSERT_EQ(g.scripts->machine.processes.size(), 1u);
  const Process& p = g.scripts->machine.processes[0];
  EXPECT_EQ(p.type, 541);
  EXPECT_EQ(p.item, kAvatar);
  EXPECT_EQ(p.stack(), nullptr) << "native";
  ASSERT_TRUE(g.target_sequence.running.has_value());
  EXPECT_EQ(*g.target_sequence.running, (AimedAction{8, p.pid, 0})) << "4 steps of 2 ticks";
  ASSERT_EQ(g.world.animations.size(), 1u);
  EXPECT_EQ(g.world.animations[0].action, 27u);
  EXPECT_EQ(g.world.animations[0].direction, 2u);
}

// The wind-up plays even when the Avatar's frame shows no direction: it then
// faces direction 0.
TEST(WorldRequests, GrantPeaceWindsUpFacingNorthWhenTheFrameShowsNoDirection) {
  // Frame 7 stands for no direction, in contrast to 120. The countdown is still 8, so only the
  // facing changes.
  Game g = peace_game(true, 7);
  carry_out(g, R::GrantPeace{});
  ASSERT_TRUE(g.target_sequence.running.has_value());
  EXPECT_EQ(g.target_sequence.running->countdown, 8u);
  ASSERT_EQ(g.world.animations.size(), 1u);
  EXPECT_EQ(g.world.animations[0].action, 27u);
  EXPECT_EQ(g.world.animations[0].direction, 0u);
}

TEST(WorldRequests, GrantPeaceWithoutTheAnimationWaitsOneTickAndANewOneReplacesIt) {
  Game g = peace_game(false);
  // Both requests insert a process, but only one sequence can run, and it belongs to the second.
  // With no wind-up to wait for, the countdown is 1.
  carry_out(g, R::GrantPeace{}, R::GrantPeace{});
  ASSERT_EQ(g.scripts->machine.processes.size(), 2u);
  ASSERT_TRUE(g.target_sequence.running.has_value());
  EXPECT_EQ(*g.target_sequence.running, (AimedAction{1, g.scripts->machine.processes[1].pid, 0}));
  EXPECT_TRUE(g.world.animations.empty());
}

TEST(WorldRequests, GrantPeaceWithoutScriptsStartsNothing) {
  Game g = peace_game(true);
  // With the machine gone no process can be made. The wind-up must not start either, although the
  // shape has it.
  g.scripts.reset();
  game::world_requests::carry_out(g, R::GrantPeace{});
  EXPECT_FALSE(g.target_sequence.running.has_value());
  EXPECT_TRUE(g.world.animations.empty());
}

// --- Moves the contact memory follows -------------------------------------

TEST(WorldRequests, AMoveRenewsTheContactMemoryOfAFollowedItemOnly) {
  Game g =
      support::GameBuilder().shape(1, {.x_size = 1, .y_size = 1, .z_size = 1}).scripts().build();
  support::lay(g, g.world, 300, stored(1, 100, 100));
  support::lay(g, g.world, 301, stored(1, 1000, 1000));
  support::lay(g, g.world, 302, stored(1, 2000, 2000));
  // Stores where 300 is and what it touches now. The other two items are far off, so the list
  // begins empty.
  game::contacts::remember(g, 300);
  ASSERT_TRUE(game::contacts::find(g.contacts, 300)->touching.empty());

  // 300 now stands on 301's place, 302 moves without being followed.
  world::set_record_of(g.world, *g.world_data, 300, stored(1, 1010, 1010));
  // 302 is moved onto the same place as well, so if it stays without an entry, that is because
  // nobody follows it and not because it touches nothing.
  world::set_record_of(g.world, *g.world_data, 302, stored(1, 1020, 1020));
  carry_out(g, R::Moved{300}, R::Moved{302});

  const ContactEntry* e = game::contacts::find(g.contacts, 300);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->at, (WorldPoint{1010, 1010, 0}));
  // Compared with a fresh query of the world, so the memory must hold the full list for the new
  // place and not the old one with additions.
  EXPECT_EQ(e->touching, collision::touching_items(g.world, 300));
  EXPECT_FALSE(e->touching.empty());
  EXPECT_EQ(game::contacts::find(g.contacts, 302), nullptr);
}

TEST(WorldRequests, AMoveOfAnItemNoLongerInTheWorldKeepsItsEntry) {
  Game g = scripted_game();
  support::lay(g, g.world, 300, stored(1, 100, 100));
  game::contacts::remember(g, 300);
  // A copy, as the entry itself might change. The item is then removed before the request, so
  // there is no new place to read, and the entry must stay exactly as it was.
  const ContactEntry before = *game::contacts::find(g.contacts, 300);
  world::remove_item(g.world, 300);
  carry_out(g, R::Moved{300});
  ASSERT_NE(game::contacts::find(g.contacts, 300), nullptr);
  EXPECT_EQ(*game::contacts::find(g.contacts, 300), before);
}

}  // namespace
