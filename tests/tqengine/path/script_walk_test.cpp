// A script sends a walker down the corridor and waits for the walk: the
// whole road from the intrinsic through the request, the follower in the
// tick and the wake-up, to the value the script reads back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "tests/support/uc_assembler.hpp"
#include "tests/tqengine/path/path_fixture.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

using namespace path_test;

// The script stores the result it woke with plus 2 in global byte 2, so
// that 0 there means it never woke.
constexpr std::size_t kOutcomeByte = 2;
constexpr std::uint8_t kNotWoken = 0;

// Actor::pathfindToPoint for the walker, to the corridor's east end.
constexpr const char* kWalkScript = R"(
class Main
main:
  init 2
  push.w 20             ; the walker
  pop.w bp -2
  push.w 0              ; z
  push.w 496            ; y
  push.w 980            ; x
  push addr bp -2
  calli 10 0xA1         ; Actor::pathfindToPoint
  add sp 10
  push pid
  push ret.w
  implies
  suspend               ; until the walk ends
  push result
  d2w
  push.w 2
  add
  pop global 16 8
  end
)";

struct ScriptWalk : CorridorGame {
  ScriptWalk() {
    const auto uc = support::assemble(kWalkScript);
    g.scripts->archive = uc.file();
    g.scripts->machine = vm::make(g.scripts->archive, std::nullopt);
    script = procs::start(g.scripts->machine, static_cast<std::uint16_t>(uc.klass("Main").number),
                          uc.label("Main", "main"), {}, {});
  }

  std::uint8_t outcome() const { return g.scripts->machine.global_bytes.at(kOutcomeByte); }

  // Ticks until the script has stored its outcome; the ticks taken, or
  // none after `limit`.
  std::optional<int> run(int limit = 2000) {
    for (int t = 1; t <= limit; ++t) {
      game::tick(g);
      if (outcome() != kNotWoken) return t;
    }
    return std::nullopt;
  }

  std::uint16_t script = 0;
};

TEST(ScriptWalk, TheScriptWaitsOnTheWalkOfTheTypeThatPathsUse) {
  ScriptWalk w;
  ASSERT_NE(w.script, 0);
  game::tick(w.g);
  const UsecodeVm& m = w.g.scripts->machine;
  const Process* self = vm::find(m, w.script);
  ASSERT_NE(self, nullptr);
  ASSERT_EQ(self->wait_kind, procs::kWaitForPid);
  const Process* walk = vm::find(m, self->awaited_pid);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->type, path::kFollowerProcessType);
  EXPECT_EQ(walk->item, kWalker);
  ASSERT_EQ(w.g.path_followers.size(), 1u);
  const PathFollower& f = w.g.path_followers[0];
  EXPECT_EQ(f.pid, self->awaited_pid);
  EXPECT_EQ(f.actor, kWalker);
  EXPECT_EQ(f.target_x, kEndX);
  EXPECT_EQ(f.target_y, kLaneY);
  EXPECT_EQ(f.radius, 0) << "a point walk has no slack of its own";
  EXPECT_EQ(w.outcome(), kNotWoken);
}

TEST(ScriptWalk, TheScriptWakesWithOneWhenTheWalkerArrives) {
  ScriptWalk w;
  const auto ticks = w.run();
  ASSERT_TRUE(ticks.has_value()) << "the script never woke";
  EXPECT_EQ(w.outcome(), 1 + 2);
  EXPECT_GT(*ticks, 10) << "woken by the arrival, not at once";
  EXPECT_LE(std::abs(w.at(kWalker).x - kEndX), 48);
  EXPECT_EQ(w.at(kWalker).y, kLaneY);
  EXPECT_TRUE(w.g.path_followers.empty());
  EXPECT_EQ(vm::find(w.g.scripts->machine, w.script), nullptr) << "the script ran to its end";
}

TEST(ScriptWalk, TheScriptWakesWithZeroWhenActorsBlockTheCorridor) {
  ScriptWalk w;
  w.block_lane(760);
  const auto ticks = w.run();
  ASSERT_TRUE(ticks.has_value()) << "the script never woke";
  EXPECT_EQ(w.outcome(), 0 + 2);
  EXPECT_LT(w.at(kWalker).x, 760 - 32) << "stopped before the other actor";
  EXPECT_LT(*ticks, 1800) << "given up after the re-plans, not at the tick limit";
  EXPECT_TRUE(w.g.path_followers.empty());
}

}  // namespace
