// What the animation steps leave for the game is filed once per drain: a
// script restarting animations over and over leaves one entry of each.

#include "tqengine/src/world/step_output.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/tqengine/world/actor_fixture.hpp"
#include "tqengine/src/world/actor_anim.hpp"

namespace step_output_test {

using namespace actor_test;

class Restarts : public ActorAnim {
 protected:
  // A ghost, an actor about to die and one at the floor's west edge, whose
  // climbing step west takes it off its support.
  Restarts() {
    ghost = b.npc(24, kGhost, 600, 900, kTop);
    dying = b.npc(25, kBody, 900, 600, kTop);
    edge = b.npc(23, kBody, 560, 900, kTop);
  }

  // Each start a script's call makes, the way a loop of calls would.
  void restart_all() {
    actors::start_animation(w(), d(), walker, kNoisy, 2);
    actors::start_animation(w(), d(), ghost, kNoisy, 2);
    actors::start_animation(w(), d(), dying, kDying, 2);
    actors::stop_animation(w(), d(), dying);
    world::set_record_of(w(), b.data(), edge, edge_at);
    actors::start_animation(w(), d(), edge, kClimbStep, 6);
  }

  ItemNumber ghost = 0, dying = 0, edge = 0;
  StoredItem edge_at;
};

TEST_F(Restarts, ManyRestartsLeaveOneEntryOfEachInTheOrderFirstMade) {
  edge_at = at(edge);
  constexpr int kCalls = 1000;
  for (int i = 0; i < kCalls; ++i) restart_all();
  EXPECT_EQ(w().step_sounds,
            (std::vector<StepSound>{{77, walker, 2}, {43, walker, 0}, {77, ghost, 2}}));
  EXPECT_EQ(w().special_steps, (std::vector<SpecialStep>{{ghost, kNoisy}}));
  EXPECT_EQ(w().death_queue, (std::vector<ItemNumber>{dying}));
  // The game pushes the actor by each entry in turn, adding them up: one
  // entry of the sum pushes it the same.
  EXPECT_EQ(w().unsupported, (std::vector<Unsupported>{{edge, -32 * kCalls, 0, 0}}));
}

TEST_F(Restarts, ADrainedListTakesTheSameEntriesAgain) {
  edge_at = at(edge);
  restart_all();
  const auto sounds = std::exchange(w().step_sounds, {});
  const auto specials = std::exchange(w().special_steps, {});
  const auto deaths = std::exchange(w().death_queue, {});
  EXPECT_EQ(std::exchange(w().unsupported, {}), (std::vector<Unsupported>{{edge, -32, 0, 0}}));
  restart_all();
  restart_all();
  EXPECT_EQ(w().step_sounds, sounds);
  EXPECT_EQ(w().special_steps, specials);
  EXPECT_EQ(w().death_queue, deaths);
  EXPECT_EQ(w().unsupported, (std::vector<Unsupported>{{edge, -64, 0, 0}}));
}

TEST_F(Restarts, DifferentKindsOfOneSoundAtOneActorAreKeptApart) {
  actors::file_step_sound(w(), {43, walker, 0});
  actors::file_step_sound(w(), {43, walker, 1});
  actors::file_step_sound(w(), {43, ghost, 0});
  actors::file_step_sound(w(), {44, walker, 0});
  actors::file_step_sound(w(), {43, walker, 0});
  EXPECT_EQ(
      w().step_sounds,
      (std::vector<StepSound>{{43, walker, 0}, {43, walker, 1}, {43, ghost, 0}, {44, walker, 0}}));
  actors::file_special_step(w(), {ghost, 3});
  actors::file_special_step(w(), {ghost, 7});
  actors::file_special_step(w(), {ghost, 3});
  EXPECT_EQ(w().special_steps, (std::vector<SpecialStep>{{ghost, 3}, {ghost, 7}}));
}

TEST_F(Restarts, AnEntryIsSkippedOnlyWhereTheListStillHoldsIt) {
  struct Case {
    const char* what;
    std::vector<ItemNumber> by_hand;  // the list as someone else left it
    std::vector<ItemNumber> expected;
  };
  const Case cases[] = {
      {"emptied", {}, {5}},
      {"refilled with others", {7, 8}, {7, 8, 5}},
      {"refilled with it", {8, 5}, {8, 5}},
  };
  for (const Case& c : cases) {
    World fresh = world::empty_world(0);
    actors::file_death(fresh, 9);
    actors::file_death(fresh, 5);
    fresh.death_queue = c.by_hand;
    actors::file_death(fresh, 5);
    EXPECT_EQ(fresh.death_queue, c.expected) << c.what;
  }
}

TEST_F(Restarts, DroppingEmptiesEveryListAndStartsTheIndexAfresh) {
  edge_at = at(edge);
  restart_all();
  w().finished_pids = {4, 5};
  actors::drop_step_output(w());
  EXPECT_TRUE(w().step_sounds.empty());
  EXPECT_TRUE(w().special_steps.empty());
  EXPECT_TRUE(w().death_queue.empty());
  EXPECT_TRUE(w().unsupported.empty());
  EXPECT_TRUE(w().finished_pids.empty());
  restart_all();
  EXPECT_EQ(w().death_queue, (std::vector<ItemNumber>{dying}));
  EXPECT_EQ(w().step_sounds.size(), 3u);
}

}  // namespace step_output_test
