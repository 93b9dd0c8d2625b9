// The tick's request step: the whole list is taken every tick, and a kind
// whose system is not built yet lets the process it holds go on.
#include "tqengine/src/game/run/request_step.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

// Returns the id by which a request names the process it holds. These tests don't run the process
// themselves, so a finished mark comes from the request step.
std::uint16_t waiting_process(Game& g) {
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
}

TEST(RequestStep, EveryTickTakesTheWholeList) {
  Game g = support::GameBuilder().scripts().build();
  // Three requests of one kind against a single tick: a step that took one request a tick would
  // leave two behind.
  for (int i = 0; i < 3; ++i)
    requests::append(g.scripts->machine.requests, ScriptRequest::Fall{300});
  game::tick(g);
  EXPECT_TRUE(g.scripts->machine.requests.empty());
}

TEST(RequestStep, AKindNotCarriedOutYetLetsItsProcessGoOn) {
  Game g = support::GameBuilder().scripts().build();
  game::TickScratch scratch;
  const std::uint16_t scroll = waiting_process(g);
  const std::uint16_t path = waiting_process(g);
  // No request names this process, so it must stay unfinished; that shows the step releases just
  // the processes its requests hold.
  const std::uint16_t bystander = waiting_process(g);
  requests::append(g.scripts->machine.requests, ScriptRequest::CameraScroll{scroll, {}});
  requests::append(g.scripts->machine.requests, ScriptRequest::Pathfind{path, 1, {}, 0});
  requests::append(g.scripts->machine.requests, ScriptRequest::Hit{400, 1, 3, -7, 0});
  EXPECT_TRUE(game::carry_out_requests(g, scratch));
  EXPECT_TRUE(vm::find(g.scripts->machine, scroll)->finished);
  EXPECT_TRUE(vm::find(g.scripts->machine, path)->finished);
  EXPECT_FALSE(vm::find(g.scripts->machine, bystander)->finished);
}

// Without scripts there is no machine and so no request list to read; the step must still report
// true.
TEST(RequestStep, WithoutScriptsThereIsNothingToCarryOut) {
  Game g = support::GameBuilder().build();
  game::TickScratch scratch;
  EXPECT_TRUE(game::carry_out_requests(g, scratch));
}

}  // namespace
