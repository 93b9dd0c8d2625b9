// Wandering: the idle pause, the walk to a random point near the walker,
// what ends it, and a seeded cycle that repeats exactly.
#include "tqengine/src/path/wander.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/tqengine/path/path_fixture.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/requests.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace path_test;

// Targets lie up to 320 units away on each axis, from 1280 to 1920. That keeps them clear of the
// corridor walls, which end at x 1024 and y 544.
constexpr std::int32_t kOpenX = 1600;
constexpr std::int32_t kOpenY = 1600;

// The walker in the open, in the fast area, set wandering by a script.
struct Wandering : CorridorGame {
  // The request is carried out directly, so the wandering exists before any tick. The place, the
  // fast area and the fixed random state are set first, because the first step depends on them.
  Wandering() {
    place(kOpenX, kOpenY);
    // The Avatar keeps the fast area around the walker.
    support::lay(g, g.world, 1, actor_at(1, kOpenX + 800, kOpenY));
    world::set_fast_area(g.world, *world::index_of(g.world, kWalker), true);
    g.world.rng.state = 0x1234567;
    path::carry_out(g, ScriptRequest::SetActivity{kWalker});
  }
  // Null once the wandering has ended. Ask again after a step instead of keeping the pointer,
  // since a step may remove the record.
  const WanderRecord* record() const {
    const auto found = g.wanderers.find(kWalker);
    return found == g.wanderers.end() ? nullptr : &found->second;
  }
  // Moves only the wandering on: animations and scripts stand still unless the test steps them
  // itself. The new scratch starts each call with no search work spent.
  void step() {
    game::TickScratch scratch;
    wander::step_all(g, scratch);
  }
};

TEST(Wander, StartsIdleWithAProcessOfItsOwn) {
  Wandering c;
  const WanderRecord* r = c.record();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->walk);
  // A countdown of zero means there is no first pause, so the next step may already choose a
  // target.
  EXPECT_EQ(r->countdown, 0u);
  const Process* p = vm::find(c.g.scripts->machine, r->pid);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, wander::kWanderProcessType);
  EXPECT_EQ(p->item, kWalker);

  const std::uint16_t first = r->pid;
  path::carry_out(c.g, ScriptRequest::SetActivity{kWalker});
  EXPECT_TRUE(vm::find(c.g.scripts->machine, first)->finished) << "the earlier wandering ended";
  EXPECT_NE(c.record()->pid, first);
}

TEST(Wander, WalksToARandomPointNearbyThenPausesForARandomTime) {
  Wandering c;
  // A copy of the generator foretells the draws without using them up. The x offset comes from the
  // first draw and the y offset from the second.
  XorShift32 draws = c.g.world.rng;
  const std::uint32_t r1 = draws.next(), r2 = draws.next();
  c.step();
  ASSERT_TRUE(c.record()->walk);
  const PathFollower& walk = *c.record()->walk;
  EXPECT_EQ(walk.actor, kWalker);
  // The remainder is 0 to 20, so the offset runs from -320 to 320 in steps of 32; a remainder of 0
  // gives x 1280, and 20 gives 1920.
  EXPECT_EQ(walk.target_x, kOpenX + 32 * static_cast<std::int32_t>(r1 % 21) - 320);
  EXPECT_EQ(walk.target_y, kOpenY + 32 * static_cast<std::int32_t>(r2 % 21) - 320);
  EXPECT_EQ(c.g.world.rng.state, draws.state) << "two draws";

  // The walk ends one way or the other; then one draw sets the pause.
  int ticks = 0;
  // Animations are advanced here because `step` does not do it. The generator is copied before
  // each wander step, so after the loop `draws` holds the state from just before the step that
  // ended the walk.
  while (c.record()->walk && ticks++ < 3000) {
    actors::step_all(c.g.world, c.d(), {});
    if (!actors::is_animating(c.g.world, kWalker)) {
      draws = c.g.world.rng;
      c.step();
    }
  }
  ASSERT_FALSE(c.record()->walk);
  // The pause lies between 120 and 210 ticks: the remainder is at most 90, and 120 is added.
  EXPECT_EQ(c.record()->countdown, draws.next() % 91 + 120);
  const std::uint32_t pause = c.record()->countdown;
  c.step();
  EXPECT_EQ(c.record()->countdown, pause - 1);
}

TEST(Wander, WaitsOutsideTheFastAreaAndWhileAnimating) {
  Wandering c;
  world::set_fast_area(c.g.world, *world::index_of(c.g.world, kWalker), false);
  // The countdown is zero, so nothing but the area or the animation can hold the walker back. An
  // unchanged generator shows that a waiting step draws no target.
  const XorShift32 before = c.g.world.rng;
  c.step();
  EXPECT_FALSE(c.record()->walk);
  world::set_fast_area(c.g.world, *world::index_of(c.g.world, kWalker), true);
  actors::start_animation(c.g.world, c.d(), kWalker, kStand, 0);
  c.step();
  EXPECT_FALSE(c.record()->walk);
  EXPECT_EQ(c.g.world.rng.state, before.state);
}

TEST(Wander, EndsWhenTheWalkerIsGoneDeadFightingOrItsProcessEnds) {
  using Change = std::function<void(Wandering&)>;
  struct Row {
    const char* what;
    Change change;
  };
  const Row rows[] = {
      {"removed", [](Wandering& c) { world::remove_item(c.g.world, kWalker); }},
      {"off the map",
       [](Wandering& c) {
         world::set_off_map_byte(c.g.world, *world::index_of(c.g.world, kWalker), true);
       }},
      {"in combat", [](Wandering& c) { combat::set_in_combat(c.g.world, kWalker, true); }},
      {"dead", [](Wandering& c) { c.g.npc_stats[kWalker].dead = true; }},
      {"its process finished by a script",
       [](Wandering& c) { procs::finish(c.g.scripts->machine, c.record()->pid, 5); }},
  };
  for (const Row& row : rows) {
    Wandering c;
    c.step();  // walking now
    // Kept apart from the record, which is gone after the next step, while the finished process
    // can still be looked up.
    const std::uint16_t pid = c.record()->pid;
    const std::uint16_t waiter =
        procs::insert(c.g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
    // The wait must stand before the change, because one row finishes the process at once. Only
    // the presence of a result is checked below, since that row finishes with a value of its own.
    procs::wait_on(c.g.scripts->machine, waiter, pid, false);
    row.change(c);
    c.step();
    EXPECT_EQ(c.record(), nullptr) << row.what;
    EXPECT_TRUE(vm::find(c.g.scripts->machine, pid)->finished) << row.what;
    EXPECT_TRUE(procs::result_of(c.g.scripts->machine, waiter).has_value()) << row.what;
  }
}

TEST(Wander, APathRequestEndsTheWanderingAndLeavesTheWalkerStanding) {
  Wandering c;
  c.step();
  ASSERT_TRUE(c.record()->walk);
  const std::uint16_t wander_pid = c.record()->pid;
  // Set by hand so that the frame expected below is known: 100 + 5 = 105.
  c.g.wanderers[kWalker].walk->last_direction = 5;
  path::carry_out(c.g, ScriptRequest::Pathfind{0, kWalker, {kOpenX, kOpenY + 200, 0}, 0});
  EXPECT_EQ(c.record(), nullptr);
  EXPECT_TRUE(vm::find(c.g.scripts->machine, wander_pid)->finished);
  EXPECT_EQ(c.at(kWalker).frame, 105u) << "the standing frame of the walk's direction";
  ASSERT_EQ(c.g.path_followers.size(), 1u);
}

TEST(Wander, ASeededCycleRepeatsExactly) {
  auto run = [](bool scripts) {
    Wandering c;
    if (!scripts) {
      // The wanderer's process goes with the scripts, so its id is cleared to 0. Unlike path
      // followers, wanderers keep walking without scripts, which the count of walks confirms.
      c.g.scripts.reset();
      c.g.wanderers[kWalker].pid = 0;
    }
    std::vector<StoredItem> trail;
    std::size_t walks = 0;
    for (int t = 0; t < 2000; ++t) {
      game::tick(c.g);
      trail.push_back(c.at(kWalker));
      if (c.record() && c.record()->walk && c.record()->walk->ticks == 1) ++walks;
    }
    EXPECT_GE(walks, 3u) << "idle, walk, idle, walk ...";
    // Guards against a walker that stands still, whose two trails would match without proving
    // anything.
    EXPECT_NE(trail.front(), trail.back());
    return trail;
  };
  EXPECT_EQ(run(true), run(true));
  EXPECT_EQ(run(false), run(false));
}

}  // namespace
