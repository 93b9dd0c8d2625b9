// The tool's script runs have no game to carry out what the actors' steps
// leave for one (sounds, frame triggers, collapses, falls): each step of a
// run drops it, so that a run of thousands of ticks whose scripts start
// animations over and over holds none of it.

#include <gtest/gtest.h>

#include "tests/support/uc_assembler.hpp"
#include "tests/tqengine/world/actor_fixture.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/world/step_output.hpp"
#include "tqtool/src/uc_script.hpp"

namespace uc_script_lists_test {

using namespace actor_test;

class ScriptRunLists : public ActorAnim {
 protected:
  ScriptRunLists() : file(support::assemble("class Idle 500\nevent 0\n  end\n").file()) {
    data.anim = table();
    ghost = b.npc(24, kGhost, 600, 900, kTop);
    edge = b.npc(23, kBody, 560, 900, kTop);
  }

  GameData data;
  UsecodeFile file;
  ItemNumber ghost = 0, edge = 0;
};

TEST_F(ScriptRunLists, EachStepDropsWhatTheActorsStepsLeftForAGame) {
  uc::ScriptRun run(data, b.data(), file, World(w()));
  World& world = run.world();
  for (int tick = 0; tick < 3; ++tick) {
    // As a script's calls of Actor::doAnim would, many times a tick.
    for (int call = 0; call < 50; ++call) {
      run.host().actor_anim_start(walker, kNoisy, 2);
      run.host().actor_anim_start(ghost, kNoisy, 2);
      run.host().actor_anim_start(edge, kClimbStep, 6);
    }
    // A blocked death action or an ended one would leave these.
    actors::file_death(world, walker);
    world.finished_pids.push_back(7);
    ASSERT_FALSE(world.step_sounds.empty());
    ASSERT_FALSE(world.special_steps.empty());
    ASSERT_FALSE(world.death_queue.empty());
    ASSERT_FALSE(world.unsupported.empty());
    EXPECT_TRUE(run.step().empty()) << "nothing of it shows in the run's events";
    EXPECT_TRUE(world.step_sounds.empty()) << tick;
    EXPECT_TRUE(world.special_steps.empty()) << tick;
    EXPECT_TRUE(world.death_queue.empty()) << tick;
    EXPECT_TRUE(world.unsupported.empty()) << tick;
    EXPECT_TRUE(world.finished_pids.empty()) << tick;
  }
}

}  // namespace uc_script_lists_test
