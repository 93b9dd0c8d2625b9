// The timed effects: an item timer's frames, cycles and finished process; a
// delayed effect's stages; the revival countdowns; and the tick's passes
// over the lists.
#include "tqengine/src/timers/timers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/timers/tick_steps.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace {

constexpr std::uint32_t kSparkShape = 7;
constexpr ItemNumber kSpark = 300;

// The function shares its name with the namespace game. Before :: the compiler looks only for
// namespaces and types, so game::tick still finds the namespace.
Game game(bool scripts = false) {
  support::GameBuilder b;
  if (scripts) b.scripts();
  return b.build();
}

// Needs a game built with scripts. The result is the pid, which a timer can carry and finish when
// it ends.
std::uint16_t native_process(Game& g) {
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
}

// The item must exist, since the lookup is not checked. run_timer tests for it before calling.
std::uint32_t frame_of(const Game& g, ItemNumber n) {
  return world::find(g.world, n)->stored.frame;
}

// --- Item timers -----------------------------------------------------------

struct TimerRun {
  std::vector<std::uint32_t> frames;  // the item's frame after each kept step
  int steps = 0;                      // steps until the timer was dropped
  std::vector<std::uint16_t> finished;
};

// Steps a copy of the timer, so the caller's stays as it was. The limit stops a timer that would
// never end, and reaching it leaves steps equal to limit.
TimerRun run_timer(Game& g, ItemTimer t, int limit = 1000) {
  TimerRun run;
  while (run.steps < limit) {
    ++run.steps;
    if (!timers::step_item_timer(t, *g.world_data, g.world, run.finished)) return run;
    // Without an item there is no frame to record, but the timer is stepped on all the same.
    if (world::find(g.world, t.item)) run.frames.push_back(frame_of(g, t.item));
  }
  return run;
}

TEST(ItemTimer, ShowsEachFrameForItsDelayThenRemovesTheItemAndReportsItsPid) {
  Game g = game();
  support::lay(g, g.world, kSpark, support::stored_at(kSparkShape, 100, 100));
  // The fields run: first frame, last frame, current frame, cycles, delay, countdown, pid, item.
  // Ten frames of two ticks take 20 steps, and the next step finds the last frame passed, removes
  // the item and reports pid 77.
  const TimerRun run = run_timer(g, ItemTimer{0, 9, 0, 1, 2, 0, 77, kSpark});
  std::vector<std::uint32_t> expected;
  for (std::uint32_t f = 0; f <= 9; ++f) expected.insert(expected.end(), {f, f});
  EXPECT_EQ(run.frames, expected);
  EXPECT_EQ(run.steps, 21) << "gone at the 21st step";
  EXPECT_EQ(run.finished, std::vector<std::uint16_t>{77});
  EXPECT_EQ(world::find(g.world, kSpark), nullptr);
}

// Two cycles over frames 3 to 5, starting at 4: the first shows 4 and 5, the second goes back to
// 3. That makes five frames, and the sixth step ends it.
TEST(ItemTimer, StartsAgainFromItsFirstFrameForEachCycle) {
  Game g = game();
  support::lay(g, g.world, kSpark, support::stored_at(kSparkShape, 100, 100));
  const TimerRun run = run_timer(g, ItemTimer{3, 5, 4, 2, 1, 0, 0, kSpark});
  EXPECT_EQ(run.frames, (std::vector<std::uint32_t>{4, 5, 3, 4, 5}))
      << "the first cycle starts at the current frame";
  EXPECT_EQ(run.steps, 6);
  EXPECT_TRUE(run.finished.empty()) << "no process to finish";
}

TEST(ItemTimer, WaitsOutItsCountdownBeforeTheFirstFrame) {
  Game g = game();
  // The item is laid with frame 40, outside the timer's range, so the two steps of countdown show
  // up as the frame left alone.
  support::lay(g, g.world, kSpark, support::stored_at(kSparkShape, 100, 100, 0, 0, 40));
  const TimerRun run = run_timer(g, ItemTimer{0, 1, 0, 1, 1, 2, 0, kSpark});
  EXPECT_EQ(run.frames, (std::vector<std::uint32_t>{40, 40, 0, 1}));
  EXPECT_EQ(run.steps, 5);
}

// A cycle count of 0 means endless, not finished. 300 steps over three frames are 100 full rounds,
// and pid 5 is still not reported.
TEST(ItemTimer, MadeWithNoCyclesNeverRunsOut) {
  Game g = game();
  support::lay(g, g.world, kSpark, support::stored_at(kSparkShape, 100, 100));
  const TimerRun run = run_timer(g, ItemTimer{0, 2, 0, 0, 1, 0, 5, kSpark}, 300);
  EXPECT_EQ(run.steps, 300);
  EXPECT_TRUE(run.finished.empty());
  EXPECT_NE(world::find(g.world, kSpark), nullptr);
}

// Nothing is laid under kSpark. The timer must take the same 21 steps as with an item and still
// report its pid, or a process waiting on it would never wake.
TEST(ItemTimer, WhoseItemIsGoneStillCountsAndFinishesItsPid) {
  Game g = game();
  const TimerRun run = run_timer(g, ItemTimer{0, 9, 0, 1, 2, 0, 12, kSpark});
  EXPECT_EQ(run.steps, 21);
  EXPECT_EQ(run.finished, std::vector<std::uint16_t>{12});
}

// Delay 0 behaves like delay 1: four frames in four steps, and the fifth step ends the timer.
TEST(ItemTimer, WithDelayZeroShowsAFrameATickInsteadOfStalling) {
  Game g = game();
  support::lay(g, g.world, kSpark, support::stored_at(kSparkShape, 100, 100));
  const TimerRun run = run_timer(g, ItemTimer{0, 3, 0, 1, 0, 0, 0, kSpark});
  EXPECT_EQ(run.frames, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(run.steps, 5);
}

// --- Delayed effects -------------------------------------------------------

TEST(DelayedEffect, PlacesItsGlowAtAgeThreeAndBurstsAtNinetyThree) {
  Game g = game(true);
  // The fast area is measured around the Avatar, so it has to be in the world before the glow is
  // placed.
  support::lay(g, g.world, kAvatar, support::stored_at(1, 1000, 1000));
  // The last four values are x, y, z and age. Each step raises the age by one before acting on it,
  // so an effect made at age 0 places its glow on the third call.
  DelayedEffect e{0, 0, 1100, 1000, 8, 0};
  EXPECT_TRUE(timers::step_delayed_effect(g, e));
  EXPECT_TRUE(timers::step_delayed_effect(g, e));
  EXPECT_EQ(e.placed, 0) << "nothing for two ticks";
  const std::size_t records = g.world.items().size();
  EXPECT_TRUE(timers::step_delayed_effect(g, e));
  ASSERT_EQ(e.placed, 1);
  ASSERT_EQ(g.world.items().size(), records + 1);
  const Item* glow = world::find(g.world, e.first_item);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(
      glow->stored,
      (StoredItem{
          .x = 1100, .y = 1000, .z = 8, .shape = 400, .frame = 0, .flags = itemflag::kTemporary}));
  EXPECT_EQ(glow->fast_area, 1) << "it lies in the fast area around the Avatar";

  // These 89 steps bring the age to 92 with no timer made yet. The next call reaches 93, where the
  // glow is swapped for the burst.
  for (std::uint32_t age = 4; age < 93; ++age) ASSERT_TRUE(timers::step_delayed_effect(g, e));
  EXPECT_TRUE(g.timers.item_timers.empty());
  EXPECT_FALSE(timers::step_delayed_effect(g, e)) << "done at 93";
  EXPECT_EQ(world::find(g.world, e.first_item), nullptr);
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  const ItemTimer& t = g.timers.item_timers[0];
  // The pid and item are taken from the timer itself because they are not known in advance. The
  // comparison fixes the rest: frames 0 to 9, one cycle, two ticks a frame.
  EXPECT_EQ(t, (ItemTimer{0, 9, 0, 1, 2, 0, t.pid, t.item}));
  EXPECT_NE(t.pid, 0) << "a process that scripts can wait on";
  const Process* p = vm::find(g.scripts->machine, t.pid);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->item, 0);
  EXPECT_EQ(p->type, 0);
  const Item* burst = world::find(g.world, t.item);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->stored.shape, 381u);
  EXPECT_EQ(burst->stored.flags, itemflag::kTemporary);
  EXPECT_EQ((WorldPoint{burst->stored.x, burst->stored.y, burst->stored.z}),
            (WorldPoint{1100, 1000, 8}));
}

// The effect lies 19000 units from the Avatar on both axes, so its glow is outside the fast area.
// Without a script machine there is no process to make, and the timer carries pid 0, which means
// none.
TEST(DelayedEffect, OutsideTheFastAreaAndWithoutScriptsHasNoProcess) {
  Game g = game();
  support::lay(g, g.world, kAvatar, support::stored_at(1, 1000, 1000));
  DelayedEffect e{0, 0, 20000, 20000, 0, 2};
  EXPECT_TRUE(timers::step_delayed_effect(g, e));
  EXPECT_EQ(world::find(g.world, e.first_item)->fast_area, 0);
  // Skips the wait: the next step raises the age to 93.
  e.age = 92;
  EXPECT_FALSE(timers::step_delayed_effect(g, e));
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  EXPECT_EQ(g.timers.item_timers[0].pid, 0);
}

// first_item still holds the number of the removed glow. The step must cope with finding nothing
// there and go on to make the burst.
TEST(DelayedEffect, WhoseGlowWasTakenAwayStillBursts) {
  Game g = game();
  DelayedEffect e{0, 0, 500, 500, 0, 2};
  timers::step_delayed_effect(g, e);
  world::remove_item(g.world, e.first_item);
  e.age = 92;
  EXPECT_FALSE(timers::step_delayed_effect(g, e));
  EXPECT_EQ(g.timers.item_timers.size(), 1u);
}

// --- Revival countdowns ----------------------------------------------------

TEST(CountDown, HandsOutTheDueInListOrderAndKeepsTheOrderOfTheRest) {
  // The first step takes 21, 22 and 24, whose counts are 1 or 0. A count of 0 must come due and
  // not wrap round to a huge number. 20 drops to 2 and 23 to 1, so 23 follows on the second step.
  std::vector<ActorCountdown> list{{20, 3}, {21, 1}, {22, 0}, {23, 2}, {24, 1}};
  std::vector<ItemNumber> due;
  timers::count_down(list, due);
  EXPECT_EQ(due, (std::vector<ItemNumber>{21, 22, 24})) << "1 and 0 come due on the next step";
  EXPECT_EQ(list, (std::vector<ActorCountdown>{{20, 2}, {23, 1}}));
  // The due list is not cleared by the call. A caller that wants just the new ones has to pass an
  // empty list.
  timers::count_down(list, due);
  EXPECT_EQ(due, (std::vector<ItemNumber>{21, 22, 24, 23})) << "appended behind";
  EXPECT_EQ(list, (std::vector<ActorCountdown>{{20, 1}}));
}

// Place in the list matters because actors due on the same step are handed out in list order. A
// new entry that is sooner replaces the old one and goes to the end: 200 against 500 moves actor 5
// behind 7. A later or equal one changes nothing.
TEST(AddRevival, KeepsOneEntryAnActorAndTheSoonerComingDue) {
  struct Case {
    const char* what;
    std::vector<ActorCountdown> before;
    ActorCountdown added;
    std::vector<ActorCountdown> after;
  };
  const Case cases[] = {
      {"not listed: behind the others", {{7, 300}}, {5, 200}, {{7, 300}, {5, 200}}},
      {"sooner: behind the others, as the new entry would come due",
       {{5, 500}, {7, 300}},
       {5, 200},
       {{7, 300}, {5, 200}}},
      {"later: the listed entry keeps its place",
       {{5, 300}, {7, 500}},
       {5, 600},
       {{5, 300}, {7, 500}}},
      {"as soon: the listed entry comes first",
       {{5, 300}, {7, 500}},
       {5, 300},
       {{5, 300}, {7, 500}}},
      {"0 and 1 both come due on the next step", {{5, 0}, {7, 500}}, {5, 1}, {{5, 0}, {7, 500}}},
  };
  for (const Case& c : cases) {
    Timers t;
    t.revivals = c.before;
    game::timers::add_revival(t, c.added);
    EXPECT_EQ(t.revivals, c.after) << c.what;
  }
}

TEST(ForgetAll, AMapChangeDropsTheItemTimersRevivalsAndDelayedEffects) {
  Timers t;
  // Each list gets one entry, so finding it empty afterwards proves that it was cleared.
  t.item_timers = {ItemTimer{0, 9, 0, 1, 1, 0, 0, 300}};
  t.revivals = {{20, 300}};
  t.delayed_effects = {DelayedEffect{0, 0, 5, 5, 0, 10}};
  game::timers::forget_all(t);
  EXPECT_TRUE(t.item_timers.empty());
  EXPECT_TRUE(t.revivals.empty()) << "the creatures to revive belong to the map left";
  // An effect's item number names an item of the map it was made on.
  EXPECT_TRUE(t.delayed_effects.empty());
}

// --- The tick's passes -----------------------------------------------------

TEST(TimerSteps, FinishTheProcessOfAnEndedTimerAndWakeItsWaiters) {
  Game g = game(true);
  support::lay(g, g.world, kSpark, support::stored_at(kSparkShape, 100, 100));
  const std::uint16_t pid = native_process(g);
  const std::uint16_t waiter = native_process(g);
  ASSERT_TRUE(procs::wait_on(g.scripts->machine, waiter, pid, false));
  // One frame for one tick: the first pass shows frame 0 and the second ends the timer. The
  // process must stay unfinished between the two, since it ends with the timer and not with the
  // last frame shown.
  g.timers.item_timers.push_back(ItemTimer{0, 0, 0, 1, 1, 0, pid, kSpark});
  game::TickScratch scratch;
  timers::step_item_timers(g, scratch);
  EXPECT_FALSE(vm::find(g.scripts->machine, pid)->finished);
  timers::step_item_timers(g, scratch);
  EXPECT_TRUE(g.timers.item_timers.empty());
  EXPECT_TRUE(vm::find(g.scripts->machine, pid)->finished);
  EXPECT_EQ(vm::find(g.scripts->machine, pid)->result, 0);
  // The waiter is released in the same pass that finishes the process.
  EXPECT_EQ(vm::find(g.scripts->machine, waiter)->wait_kind, 0) << "woken";
}

TEST(TimerSteps, DropEndedRecordsAndKeepTheOrderOfTheRest) {
  Game g = game();
  // Timer 302 starts at frame 1, already past its last frame 0, with one cycle, so it ends on its
  // first step. The neighbours on both sides must survive in order. None of the items is laid,
  // which does not stop the timers.
  g.timers.item_timers = {ItemTimer{0, 5, 0, 1, 1, 0, 0, 301}, ItemTimer{0, 0, 1, 1, 1, 0, 0, 302},
                          ItemTimer{0, 5, 0, 1, 1, 0, 0, 303}};
  // The ages become 1, 93 and 51, so just the middle effect bursts and leaves the list.
  g.timers.delayed_effects = {DelayedEffect{0, 0, 0, 0, 0, 0}, DelayedEffect{0, 0, 9, 0, 0, 92},
                              DelayedEffect{0, 0, 7, 0, 0, 50}};
  game::TickScratch scratch;
  timers::step_delayed_effects(g, scratch);
  ASSERT_EQ(g.timers.delayed_effects.size(), 2u);
  EXPECT_EQ(g.timers.delayed_effects[0].age, 1u);
  EXPECT_EQ(g.timers.delayed_effects[1].x, 7);
  ASSERT_EQ(g.timers.item_timers.size(), 4u) << "the burst's timer joins behind";
  timers::step_item_timers(g, scratch);
  // Four timers less 302. The burst's own timer is last and has pid 0, as this game has no
  // scripts.
  ASSERT_EQ(g.timers.item_timers.size(), 3u);
  EXPECT_EQ(g.timers.item_timers[0].item, 301);
  EXPECT_EQ(g.timers.item_timers[1].item, 303);
  EXPECT_EQ(g.timers.item_timers[2].pid, 0);
}

// An effect at age 92 bursts in this tick and adds a timer with current frame 0 and countdown 0.
// The item-timer pass then shows frame 0, moves on to 1 and sets the countdown to 1, one less than
// the delay of 2. With the passes the other way round both would still be 0.
TEST(TimerSteps, RunInTheTickDelayedEffectsBeforeItemTimers) {
  Game g = game();
  g.timers.delayed_effects = {DelayedEffect{0, 0, 500, 500, 0, 92}};
  game::tick(g, {});
  EXPECT_TRUE(g.timers.delayed_effects.empty());
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  EXPECT_EQ(g.timers.item_timers[0].current_frame, 1u)
      << "the burst's timer is stepped by the same tick's item-timer pass";
  EXPECT_EQ(g.timers.item_timers[0].countdown, 1u);
}

}  // namespace
