// The tick's request step: the whole list is taken every tick, and a kind
// whose system is not built yet lets the process it holds go on.
#include "tqengine/src/run/request_step.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/tqengine/travel/travel_fixture.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

// The process gets an empty native body, so it is there to be named: a test puts the returned pid
// in a request and later reads the finished flag through vm::find.
std::uint16_t waiting_process(Game& g) {
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
}

TEST(RequestStep, EveryTickTakesTheWholeList) {
  Game g = support::GameBuilder().scripts().build();
  // The test lays no item 300, so these falls have nothing to act on; they must still leave the
  // list.
  for (int i = 0; i < 3; ++i)
    requests::append(g.scripts->machine.requests, ScriptRequest::Fall{300});
  game::tick(g);
  EXPECT_TRUE(g.scripts->machine.requests.empty());
}

TEST(RequestStep, AKindNotCarriedOutYetLetsItsProcessGoOn) {
  Game g = support::GameBuilder().scripts().build();
  game::TickScratch scratch;
  const std::uint16_t launch = waiting_process(g);
  const std::uint16_t path = waiting_process(g);
  const std::uint16_t bystander = waiting_process(g);
  requests::append(g.scripts->machine.requests, ScriptRequest::Launch{300, launch, 1, 2, 3, 4});
  requests::append(g.scripts->machine.requests, ScriptRequest::Pathfind{path, 1, {}, 0});
  requests::append(g.scripts->machine.requests, ScriptRequest::Hit{400, 1, 3, -7, 0});
  // Called directly instead of through a tick, and with no finish_gathered after it, so the flags
  // below show what the request step does by itself. Launch carries its pid second and Pathfind
  // carries it first.
  EXPECT_TRUE(game::carry_out_requests(g, scratch));
  EXPECT_TRUE(vm::find(g.scripts->machine, launch)->finished);
  EXPECT_FALSE(vm::find(g.scripts->machine, path)->finished) << "a walk's process waits for it";
  // No request names this pid, so it guards against a step that finishes processes wholesale.
  EXPECT_FALSE(vm::find(g.scripts->machine, bystander)->finished);
}

TEST(RequestStep, WithoutScriptsThereIsNothingToCarryOut) {
  Game g = support::GameBuilder().build();
  game::TickScratch scratch;
  // The builder was not asked for scripts, so the step has to return true without reaching for a
  // script machine.
  EXPECT_TRUE(game::carry_out_requests(g, scratch));
}

}  // namespace

namespace {

using namespace travel_fixture;

constexpr WorldPoint kElsewhere{4000, 4000, 0};

// The travel fixture's Game with scripts, the Avatar at (100, 100) on map 3
// and destination 5 on map 3 and on map 7; the game's lines are kept.
struct TravelGame {
  Game g = bare_game(true);
  std::vector<std::string> lines;

  TravelGame() {
    npc(g, g.world, kAvatar, 100, 3);
    destination(g, g.world, 5, 600);
    destination(g, stored_map(g, 7, 1), 5, 700);
    // The sink captures this, so a TravelGame must stay where it was built: a copy or a move would
    // leave the sink writing to the first object's lines. The view is copied into a string and
    // need not outlive the call.
    game::set_line_sink(g, [this](std::string_view line) { lines.emplace_back(line); });
  }
  std::uint16_t process() { return waiting_process(g); }
  bool finished(std::uint16_t pid) const { return vm::find(g.scripts->machine, pid)->finished; }
  template <class Kind>
  void ask(Kind&& request) {
    requests::append(g.scripts->machine.requests, std::forward<Kind>(request));
  }
  // Two pans, the first replaced by the second: its process is gathered.
  std::uint16_t gather_a_replaced_pan() {
    // Only the first pid is kept, since that is the process the second pan displaces; the tests
    // expect it finished even when the tick ends early.
    const std::uint16_t first = process();
    ask(ScriptRequest::CameraScroll{first, kElsewhere});
    ask(ScriptRequest::CameraScroll{process(), kElsewhere});
    return first;
  }
  // Reads the record from the World in hand, so it follows the Avatar across a change of map. The
  // record is dereferenced unchecked and relies on the Avatar the constructor placed.
  WorldPoint avatar_at() const {
    const StoredItem a = *world::stored_record(g.world, kAvatar);
    return {a.x, a.y, a.z};
  }
};

// Finishing has two stages: the request step puts the pid in scratch.finish and leaves the process
// running, then finish_gathered sets the flag and empties the list.
TEST(RequestStep, ProcessesAreFinishedOnlyAfterTheCameraStep) {
  TravelGame t;
  const std::uint16_t brought = t.process();
  t.ask(ScriptRequest::BringHere{40, brought, {300, 300, 0}});  // nobody to bring
  game::TickScratch scratch;
  EXPECT_TRUE(game::carry_out_requests(t.g, scratch));
  EXPECT_EQ(scratch.finish, std::vector<std::uint16_t>{brought});
  EXPECT_FALSE(t.finished(brought));
  game::finish_gathered(t.g, scratch);
  EXPECT_TRUE(t.finished(brought));
  EXPECT_TRUE(scratch.finish.empty());
}

TEST(RequestStep, ATeleportToAnEggEndsTheTickAfterFinishingWhatItGathered) {
  TravelGame t;
  const std::uint16_t replaced = t.gather_a_replaced_pan();
  t.ask(ScriptRequest::TeleportToEgg{5, 3});
  t.ask(ScriptRequest::CameraMove{{1, 2, 3}});
  game::tick(t.g);
  // The x tells which egg was used: destination 5 was laid at 600 on map 3 and at 700 on map 7.
  EXPECT_EQ(t.avatar_at(), (WorldPoint{600, 900, 16}));
  EXPECT_TRUE(t.finished(replaced)) << "no script waits for ever on the dropped list";
  EXPECT_EQ(t.g.camera.pan_step, 0u) << "the camera step did not run";
  EXPECT_TRUE(t.g.camera.pan) << "the request behind the teleport was dropped";
  EXPECT_TRUE(t.g.scripts->machine.requests.empty());
}

TEST(RequestStep, ATeleportToAnEggOfAnotherMapChangesTheMapAndEndsTheTick) {
  TravelGame t;
  t.ask(ScriptRequest::TeleportToEgg{5, 7});
  t.ask(ScriptRequest::CameraMove{{1, 2, 3}});
  game::tick(t.g);
  EXPECT_EQ(t.g.world.map(), 7);
  EXPECT_EQ(t.avatar_at(), (WorldPoint{700, 900, 16}));
  EXPECT_EQ(t.g.camera.follow, 1) << "the request behind the teleport was dropped";
}

TEST(RequestStep, ATeleportThatFindsNoEggLetsTheTickGoOn) {
  TravelGame t;
  // Only destination 5 was laid, so egg 6 is not found on map 3: the Avatar stays at (100, 100)
  // and the camera move behind the teleport takes effect.
  t.ask(ScriptRequest::TeleportToEgg{6, 3});
  t.ask(ScriptRequest::CameraMove{{1, 2, 3}});
  game::tick(t.g);
  EXPECT_EQ(t.avatar_at(), (WorldPoint{100, 100, 0}));
  EXPECT_EQ(game::camera_focus(t.g), (WorldPoint{1, 2, 3}));
}

TEST(RequestStep, ChangingMapCarriesTheAvatarFinishesItsProcessAndEndsTheTick) {
  TravelGame t;
  const std::uint16_t arrived = t.process();
  const std::uint16_t caller = t.process();
  Process* waiting = vm::find(t.g.scripts->machine, caller);
  // The wait is set by hand, as if the caller had stopped until arrived ends. When the change of
  // map finishes arrived, the caller's wait_kind must drop to 0. The caller is looked up again by
  // pid after the tick, not through this pointer.
  waiting->wait_kind = procs::kWaitForPid;
  waiting->awaited_pid = arrived;
  t.ask(ScriptRequest::ChangeMap{7, caller, arrived, {800, 810, 8}});
  t.ask(ScriptRequest::CameraMove{{1, 2, 3}});
  game::tick(t.g);
  EXPECT_EQ(t.g.world.map(), 7);
  EXPECT_EQ(t.avatar_at(), (WorldPoint{800, 810, 8}));
  ASSERT_NE(vm::find(t.g.scripts->machine, caller), nullptr) << "the caller outlives the change";
  EXPECT_TRUE(t.finished(arrived));
  EXPECT_EQ(vm::find(t.g.scripts->machine, caller)->wait_kind, 0);
  EXPECT_EQ(t.g.camera.follow, 1) << "the request behind the change was dropped";
}

TEST(RequestStep, ChangingToTheCurrentMapStillFinishesWhatWasGathered) {
  TravelGame t;
  const std::uint16_t replaced = t.gather_a_replaced_pan();
  const std::uint16_t arrived = t.process();
  // Map 3 is already in hand and the caller is 0, so no World is swapped, yet the Avatar moves,
  // both pids finish and the tick ends before the camera step.
  t.ask(ScriptRequest::ChangeMap{3, 0, arrived, {800, 810, 8}});
  game::tick(t.g);
  EXPECT_EQ(t.avatar_at(), (WorldPoint{800, 810, 8}));
  EXPECT_TRUE(t.finished(replaced));
  EXPECT_TRUE(t.finished(arrived));
  EXPECT_EQ(t.g.camera.pan_step, 0u) << "the camera step did not run";
}

TEST(RequestStep, AMapOutsideTheGamesListIsRefusedWithOneLine) {
  struct Case {
    const char* what;
    ScriptRequest request;
  };
  // The cases need a pid before their own games exist. A fresh TravelGame starts with the same
  // processes, so the first pid taken from this one is the first pid in each later one; the
  // ASSERT_EQ in the loop checks that.
  TravelGame probe;
  const std::uint16_t arrived = probe.process();
  const Case cases[] = {
      {"teleport to an egg", {ScriptRequest::TeleportToEgg{5, 9}}},
      {"change of map", {ScriptRequest::ChangeMap{9, 0, arrived, {800, 810, 8}}}},
  };
  for (const Case& c : cases) {
    TravelGame t;
    ASSERT_EQ(t.process(), arrived);
    t.g.scripts->machine.requests.push_back(c.request);
    t.ask(ScriptRequest::CameraMove{{1, 2, 3}});
    game::tick(t.g);
    EXPECT_EQ(t.lines, std::vector<std::string>{"teleport: no map 9"}) << c.what;
    EXPECT_FALSE(t.g.maps.left.contains(9)) << c.what << ": no World is made for it";
    EXPECT_EQ(t.g.world.map(), 3) << c.what;
    EXPECT_EQ(t.avatar_at(), (WorldPoint{100, 100, 0})) << c.what;
    EXPECT_EQ(game::camera_focus(t.g), (WorldPoint{1, 2, 3})) << c.what << ": the tick went on";
    // Only the change of map carries arrived, and being refused must not leave that process
    // waiting. The teleport names no process, so the same pid has to stay unfinished there.
    EXPECT_EQ(t.finished(arrived), c.request.kind() == 16) << c.what;
  }
}

}  // namespace
