// The Avatar's aimed action in the tick: the wind-up's countdowns, the pick
// put up, the wait for the player's answer and the effect on the pick.
#include "tqengine/src/combat/target_sequence.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/target_sequence.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/actor_anim.hpp"

namespace {

constexpr std::uint32_t kPeasant = 707;
constexpr ItemNumber kVictim = 10;

// An action of `frames` frames of one tick each in every direction.
std::shared_ptr<AnimAction> action(std::size_t frames) {
  auto a = std::make_shared<AnimAction>();
  for (auto& d : a->directions) d.assign(frames, AnimFrame{.frame = 1});
  return a;
}

// Puts the Avatar at x 1000 and a victim with 12 hit points at x 1100. The Avatar's shape is 1 and
// gets animations on request; without them the stages go by on one-tick waits.
Game aim_game(bool animated) {
  Game g =
      support::GameBuilder().shape(1, {.x_size = 2, .y_size = 2, .z_size = 8}).scripts().build();
  StoredItem avatar = support::stored_at(1, 1000, 1000, 0, 0, 1);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  StoredItem victim = support::stored_at(kPeasant, 1100, 1000);
  victim.npc = kVictim;
  support::lay(g, g.world, kVictim, victim);
  g.npc_stats[kVictim].hit_points = 12;
  if (animated) {
    auto shape = std::make_shared<AnimShape>();
    shape->actions[0] = action(1);  // standing: the Avatar faces a direction
    // The frame counts matter to the first test: past their first frames, 27 and 29 have 2 + 1 = 3
    // more, the gap between its 4 and 7 ticks.
    shape->actions[27] = action(3);
    shape->actions[29] = action(2);
    shape->actions[28] = action(1);
    g.data->anim.shapes.resize(2);
    g.data->anim.shapes[1] = shape;
  }
  return g;
}

// The scratch is new in each tick, so what the sequence remembers between ticks is in the Game.
// The step has to succeed even when it drops the sequence.
void step(Game& g) {
  game::TickScratch scratch;
  ASSERT_TRUE(combat::step_target_sequence(g, scratch));
}

// The pid returned is that of the process the sequence waits on; finishing it is how a test gives
// the player's answer.
std::optional<std::uint16_t> pick_put_up(Game& g) {
  for (const GameEvent& e : game::take_events(g))
    if (const auto* t = std::get_if<GameEvent::Target>(&e.body)) return t->pid;
  return std::nullopt;
}

// Ticks until the pick is put up; how many it took.
int ticks_to_pick(Game& g, std::uint16_t& pick) {
  // The limit turns a sequence that puts up no pick into a -1 instead of an endless loop.
  for (int ticks = 1; ticks <= 50; ++ticks) {
    step(g);
    if (const auto p = pick_put_up(g)) {
      pick = *p;
      return ticks;
    }
  }
  return -1;
}

TEST(TargetSequence, WindsUpThroughBothAnimationsBeforeThePickIsPutUp) {
  struct Case {
    bool animated;
    int ticks;
  };
  // Without animations each stage still waits a tick: 1 + 1 before the raise,
  // 1 + 1 before the swing.
  for (const Case c : {Case{false, 4}, Case{true, 7}}) {
    Game g = aim_game(c.animated);
    game::target_sequence::start(g);
    std::uint16_t pick = 0;
    EXPECT_EQ(ticks_to_pick(g, pick), c.ticks) << c.animated;
    ASSERT_TRUE(g.target_sequence.running);
    EXPECT_EQ(g.target_sequence.running->stage, 2);
    const Process* seq = vm::find(g.scripts->machine, g.target_sequence.running->pid);
    ASSERT_NE(seq, nullptr);
    // Stage 2 is a wait on the pick's own process, so time alone does not move the sequence on.
    EXPECT_EQ(seq->wait_kind, procs::kWaitForPid);
    EXPECT_EQ(seq->awaited_pid, pick);
  }
}

TEST(TargetSequence, WaitsForThePickThenStrikesItAndFinishesItsProcess) {
  Game g = aim_game(false);
  // With this state the first draw is a multiple of ten, which makes the one-in-ten strike land.
  g.world.rng.state = support::seed_where([](XorShift32& r) { return r.next() % 10 == 0; });
  game::target_sequence::start(g);
  // Kept aside because running is emptied when the sequence ends, while its process can still be
  // looked up.
  const std::uint16_t pid = g.target_sequence.running->pid;
  // An idle process parked on the sequence's pid; it wakes only if that process is properly
  // finished.
  const std::uint16_t waiter = procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
  ASSERT_TRUE(procs::wait_on(g.scripts->machine, waiter, pid, false));
  std::uint16_t pick = 0;
  ASSERT_GT(ticks_to_pick(g, pick), 0);
  for (int i = 0; i < 5; ++i) step(g);
  EXPECT_TRUE(g.target_sequence.running) << "no answer yet";
  EXPECT_FALSE(g.npc_stats[kVictim].dead);

  // The result of the pick's process is the chosen item, and the next tick acts on it.
  procs::finish(g.scripts->machine, pick, kVictim);
  step(g);
  EXPECT_FALSE(g.target_sequence.running);
  EXPECT_TRUE(g.npc_stats[kVictim].dead) << "the one-in-ten strike landed";
  EXPECT_TRUE(vm::find(g.scripts->machine, pid)->finished);
  EXPECT_EQ(vm::find(g.scripts->machine, pid)->result, 0);
  EXPECT_EQ(vm::find(g.scripts->machine, waiter)->wait_kind, 0) << "woken";
}

// The sequence is replaced while it waits for the player. Its old process has to be finished by
// the new start, or the waiter would stay parked on a pid that no tick advances.
TEST(TargetSequence, ANewStartEndsTheProcessOfTheSequenceItReplaces) {
  Game g = aim_game(false);
  UsecodeVm& m = g.scripts->machine;
  game::target_sequence::start(g);
  const std::uint16_t first = g.target_sequence.running->pid;
  const std::uint16_t waiter = procs::insert(m, std::nullopt, NativeBody{}, 0, 0);
  ASSERT_TRUE(procs::wait_on(m, waiter, first, false));
  std::uint16_t pick = 0;
  ASSERT_GT(ticks_to_pick(g, pick), 0) << "waiting on the player's pick";

  game::target_sequence::start(g);
  ASSERT_TRUE(g.target_sequence.running);
  const std::uint16_t second = g.target_sequence.running->pid;
  EXPECT_NE(second, first);
  EXPECT_EQ(g.target_sequence.running->stage, 0);
  EXPECT_TRUE(vm::find(m, first)->finished) << "nothing would step it again";
  EXPECT_EQ(vm::find(m, first)->result, 0);
  EXPECT_EQ(vm::find(m, waiter)->wait_kind, 0) << "woken";
  EXPECT_FALSE(vm::find(m, second)->finished);
}

// The process is ended from outside during the wind-up; the next step notices and clears the
// sequence.
TEST(TargetSequence, IsDroppedOnceItsProcessIsGone) {
  Game g = aim_game(false);
  game::target_sequence::start(g);
  step(g);
  procs::finish(g.scripts->machine, g.target_sequence.running->pid, 0);
  step(g);
  EXPECT_FALSE(g.target_sequence.running);
}

// With the scripts gone there is no machine to look the process up in, and the step still
// succeeds.
TEST(TargetSequence, IsDroppedWithoutScripts) {
  Game g = aim_game(false);
  game::target_sequence::start(g);
  g.scripts.reset();
  step(g);
  EXPECT_FALSE(g.target_sequence.running);
}

}  // namespace
