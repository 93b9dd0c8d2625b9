// Headless play and the script requests the game keeps waiting: what the
// tick's share of area work leaves for later ticks is carried out there, as
// the game's own ticks do; the tool takes out only what it answers in the
// player's stead.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixture_suite.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqtool/src/uc_live.hpp"
#include "tqtool/src/uc_script.hpp"

namespace {

using R = ScriptRequest;

constexpr std::uint32_t kTicks = 6;

// The new game's opening egg blows the map's glob egg (item 266, at 1000,
// 300, far from everyone) up 200 times in the first tick: each blast bangs
// once, and nothing near it is hurt.
constexpr std::string_view kExplodingEgg = R"(
class FirstEgg 73
event 7
  init 4
  push.w 266
  pop.w bp -2
  push.w 200
  pop.w bp -4
again:
  push.w 0
  push addr bp -2
  calli 6 0x054
  add sp 6
  push.w bp -4
  push.b 1
  sub
  pop.w bp -4
  push.w bp -4
  jne done
  jmp again
done:
  end
)";

class FloodedPlay : public support::FixtureGameFolder {
 public:
  static void SetUpTestSuite() {
    FixtureGameFolder::SetUpTestSuite();
    support::write_file(folder() / "usecode" / "eusecode.flx",
                        support::assemble(kExplodingEgg).archive);
  }

 protected:
  // The play's event lines, each tick's in a list of its own.
  static std::vector<std::vector<std::string>> by_tick(const std::string& out) {
    std::vector<std::vector<std::string>> ticks(kTicks);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("[t")) continue;
      const std::size_t t = std::stoul(line.substr(2));
      if (t < ticks.size()) ticks[t].push_back(line + "\n");
    }
    return ticks;
  }
};

TEST_F(FloodedPlay, EveryQueuedExplosionIsCarriedOutInOrderAsTheGamesOwnTicksDo) {
  std::ostringstream out;
  auto options = uc::live_options({folder().string(), "uc", "live", "0", std::to_string(kTicks)});
  ASSERT_TRUE(options);
  auto played = uc::play(folder(), *options, out);
  ASSERT_TRUE(played) << played.error().to_string();
  const auto tool = by_tick(out.str());

  // The game on its own: the same start, the same ticks, nobody answering.
  auto g = game::start_or_load(folder(), false, 0, 0);
  ASSERT_TRUE(g) << g.error().to_string();
  std::vector<std::vector<std::string>> own(kTicks);
  for (std::uint32_t t = 0; t < kTicks; ++t) {
    game::update(*g, game::kTickSeconds, {});
    for (const GameEvent& e : game::take_events(*g)) own[t].push_back(uc::live_event_line(t, e));
  }

  const std::size_t share = game::kAreaRequestsPerTick;
  const std::vector<std::size_t> bangs = {share, share, share, 200 - 3 * share, 0, 0};
  for (std::uint32_t t = 0; t < kTicks; ++t) {
    EXPECT_EQ(tool[t].size(), bangs[t]) << "tick " << t;
    // A bang's sound is drawn from the World's generator, which every blast
    // draws from: the same sounds are the same blasts in the same order.
    EXPECT_EQ(tool[t], own[t]) << "tick " << t;
  }
  EXPECT_TRUE(played->game.scripts->machine.requests.empty());
}

// A machine as a game leaves it after its request step: three requests held
// for a later tick, and behind them two that arrived after the step.
TEST(LeftOverRequests, OnlyThoseBehindTheOnesTheGameHoldsAreAnsweredOrDropped) {
  const UsecodeFile file = support::assemble("class Nobody 500\nevent 0\n  end\n").file();
  UsecodeVm m = vm::make(file, std::nullopt);
  const std::uint16_t scroll = procs::insert(m, std::nullopt, NativeBody{}, 0, 0);
  const std::uint16_t walk = procs::insert(m, std::nullopt, NativeBody{}, 0, 0);
  const ScriptRequestList held = {
      {R::Explode{0, 300}}, {R::Hit{301, 0, 0, 5, 0}}, {R::Explode{1, 302}}};
  ScriptRequestList taken = {{R::Explode{0, 299}}};
  for (const ScriptRequest& r : held) taken.push_back(r);
  requests::put_back(m.requests, taken, 1);
  requests::append(m.requests, R::CameraScroll{scroll, {}});
  requests::append(m.requests, R::Pathfind{walk, 2, {}, 0});
  requests::append(m.requests, R::SetDead{1, 303});

  uc::release_requests(m);
  EXPECT_EQ(m.requests, held);
  EXPECT_TRUE(m.requests.hit_pending(301));
  EXPECT_FALSE(m.requests.dead_flag_pending(303));
  ASSERT_NE(vm::find(m, scroll), nullptr);
  EXPECT_TRUE(vm::find(m, scroll)->finished) << "a scroll's process goes on at once";
  ASSERT_NE(vm::find(m, walk), nullptr);
  EXPECT_FALSE(vm::find(m, walk)->finished) << "a walk's process waits on";

  // Once the game has taken them, nothing is held back any more.
  const ScriptRequestList next = requests::take(m.requests);
  requests::append(m.requests, R::Explode{0, 304});
  uc::release_requests(m);
  EXPECT_EQ(next, held);
  EXPECT_TRUE(m.requests.empty());
}

}  // namespace
