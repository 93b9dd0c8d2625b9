// Path followers: the rules of one step over the corridor (arrival, re-plans,
// giving up), and whole walks through the tick with a process waiting for
// the result.
#include "tqengine/src/path/followers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tests/tqengine/path/path_fixture.hpp"
#include "tqengine/src/path/requests.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace path_test;
using Steps = std::vector<PathStep>;

// The follower carries process id 0, so a test can step it by hand without a script process. The
// walker starts 420 units west of the target, far outside the arrival distance, until a test moves
// it.
PathFollower toward_end(std::int32_t radius = 0) {
  return path::new_follower(kWalker, {kEndX, kLaneY, 0}, radius, 2, 0);
}

// Stands in for the World cutting a step short. A follower compares this count with its own
// `blocked_snapshot`, so raising it by one makes the step played before look interrupted.
void bump_blocked_count(Game& g) {
  world::change_actor(g.world, kWalker, [](ActorState& s) { ++s.blocked_count; });
}

// Each row changes a fresh corridor and follower, then takes exactly one step. The rows also fix
// the order of the rules: an animation is noticed before the tick limit, and the limit is applied
// even when the actor is gone.
TEST(PathFollowerStep, ArrivesRePlansAndGivesUpByTheRules) {
  using Setup = std::function<void(CorridorGame&, PathFollower&)>;
  struct Row {
    const char* what;
    Setup setup;
    path::Progress result;
    std::uint32_t replans;
    // Tells two failures apart: giving up because the re-plans are spent leaves the old path in
    // place, while a search that finds nothing leaves none.
    bool has_path;
  };
  // One step in direction 2, which is east, with `next` still at its start. Rows that use it begin
  // in the middle of a walk, so no first plan is made.
  const Setup whole_step_east = [](CorridorGame&, PathFollower& f) { f.path = Steps{{2, 0}}; };
  const Row rows[] = {
      {"within 48 on the first tick",
       [](CorridorGame& c, PathFollower&) { c.place(kEndX - 48, kLaneY); }, path::kArrived, 0,
       false},
      {"49 away plans and walks",
       [](CorridorGame& c, PathFollower&) { c.place(kEndX - 49, kLaneY); }, path::kGoing, 0, true},
      {"a negative radius still allows 48",
       [](CorridorGame& c, PathFollower& f) {
         // Added as it stands, -100 would bring the limit down to -52 and the walker could not
         // arrive. Arrival at 48 shows that a negative radius counts as zero.
         f.radius = -100;
         c.place(kEndX - 48, kLaneY);
       },
       path::kArrived, 0, false},
      {"a radius adds to the 48",
       [](CorridorGame& c, PathFollower& f) {
         // 48 + 20 = 68, so the walker is placed exactly on the widened limit.
         f.radius = 20;
         c.place(kEndX - 68, kLaneY);
       },
       path::kArrived, 0, false},
      {"tick 1800 still walks", [](CorridorGame&, PathFollower& f) { f.ticks = 1799; },
       path::kGoing, 0, true},
      {"tick 1801 gives up", [](CorridorGame&, PathFollower& f) { f.ticks = 1800; }, path::kFailed,
       0, false},
      {"an animating actor only counts the tick, even past the limit",
       [](CorridorGame& c, PathFollower& f) {
         // The count goes from 5000 to 5001 and the result is still going, because a playing
         // animation ends the step before the limit of 1800 is looked at.
         f.ticks = 5000;
         actors::start_animation(c.g.world, c.d(), kWalker, kWalk, 2);
       },
       path::kGoing, 0, false},
      {"the first plan walks through actors",
       [](CorridorGame& c, PathFollower&) { c.block_lane(760); }, path::kGoing, 0, true},
      {"a re-plan is blocked by them",
       [](CorridorGame& c, PathFollower& f) {
         // With no path and `replans` at 1, the search is a re-plan and treats actors as
         // obstacles. The actor fills the one lane that fits a walker, so no way is left; the same
         // block with `replans` at 0 still gives a path.
         c.block_lane(760);
         f.replans = 1;
       },
       path::kFailed, 1, false},
      {"a step that can no longer be played drops the path",
       [&](CorridorGame& c, PathFollower& f) {
         // A whole step would take the walker from 560 to 592. The actor at 600 covers x 568 to
         // 600, so the step cannot be played; the path is dropped and the new search is left to a
         // later tick.
         whole_step_east(c, f);
         c.block_lane(kStartX + 40);
       },
       path::kGoing, 1, false},
      {"the fourth need to re-plan gives up",
       [&](CorridorGame& c, PathFollower& f) {
         // Three re-plans are already used. The count stays at 3 and the path is kept, because the
         // follower fails before it drops anything.
         whole_step_east(c, f);
         f.replans = 3;
         c.block_lane(kStartX + 40);
       },
       path::kFailed, 3, true},
      {"a cut-short step plans again in the same tick",
       [&](CorridorGame& c, PathFollower& f) {
         // The raised count differs from the snapshot, so the follower re-plans at once. `replans`
         // becomes 1 and a new path is there after the same step, unlike a step that cannot be
         // played.
         whole_step_east(c, f);
         bump_blocked_count(c.g);
       },
       path::kGoing, 1, true},
      {"cut short, with actors now in the way",
       [&](CorridorGame& c, PathFollower& f) {
         // The re-plan is counted before the search, so `replans` is 1 even though the search then
         // fails on the actor in the lane.
         whole_step_east(c, f);
         bump_blocked_count(c.g);
         c.block_lane(760);
       },
       path::kFailed, 1, false},
      {"cut short after the last re-plan",
       [&](CorridorGame& c, PathFollower& f) {
         whole_step_east(c, f);
         f.replans = 3;
         bump_blocked_count(c.g);
       },
       path::kFailed, 3, true},
      {"a path used up before arrival drops it",
       [&](CorridorGame& c, PathFollower& f) {
         // The path has one step, so `next` at 1 is past its end while the target is still 420
         // units away. This costs a re-plan, and the search waits for a later tick.
         whole_step_east(c, f);
         f.next = 1;
       },
       path::kGoing, 1, false},
      {"an actor gone from the World waits",
       [](CorridorGame& c, PathFollower& f) {
         // The tick is counted without an actor to move: 1799 becomes 1800, which is still within
         // the limit. One tick more and the follower fails, so a missing actor cannot hold a
         // process forever.
         f.ticks = 1799;
         world::remove_item(c.g.world, kWalker);
       },
       path::kGoing, 0, false},
      {"an actor gone from the World ends at the tick limit",
       [](CorridorGame& c, PathFollower& f) {
         f.ticks = 1800;
         world::remove_item(c.g.world, kWalker);
       },
       path::kFailed, 0, false},
  };
  for (const Row& row : rows) {
    CorridorGame c;
    PathFollower f = toward_end();
    row.setup(c, f);
    // Saved before the step because some setups change `ticks`; whatever the outcome, a step
    // counts exactly one tick.
    const std::uint32_t ticks = f.ticks;
    EXPECT_EQ(path::step_follower(f, c.d(), c.g.world), row.result) << row.what;
    EXPECT_EQ(f.ticks, ticks + 1) << row.what;
    EXPECT_EQ(f.replans, row.replans) << row.what;
    EXPECT_EQ(f.path.has_value(), row.has_path) << row.what;
  }
}

TEST_F(Corridor, PlayingAStepRemembersItsDirectionAndTheBlockedCount) {
  bump_blocked_count(g);
  PathFollower f = toward_end();
  // Starts at a direction other than east, so that the 2 expected below must have been written by
  // the step. The snapshot likewise has to move to the count of 1 set above, or the next step
  // would take that old block for a new one.
  f.last_direction = 6;
  ASSERT_EQ(path::step_follower(f, d(), g.world), path::kGoing);
  EXPECT_EQ(f.next, 1u);
  EXPECT_EQ(f.last_direction, 2u);
  EXPECT_EQ(f.blocked_snapshot, 1u);
  EXPECT_TRUE(actors::is_animating(g.world, kWalker));
}

TEST_F(Corridor, EndingPutsTheWalkerInItsStandingFrame) {
  PathFollower f = toward_end();
  // One direction from each half of the table: 2 gives frame 102 unmirrored, 5 gives frame 105
  // with the mirror flag 0x20.
  for (const std::uint64_t dir : {2u, 5u}) {
    f.last_direction = dir;
    path::follower_anim(f, d(), g.world);
    EXPECT_EQ(at(kWalker).frame, 100 + dir);
    EXPECT_EQ((at(kWalker).flags & 0x20) != 0, dir >= 4);
  }
  const StoredItem before = at(kWalker);
  // The standing action has eight directions, 0 to 7, so 8 is the first one without a frame.
  f.last_direction = 8;
  path::follower_anim(f, d(), g.world);
  EXPECT_EQ(at(kWalker), before) << "a direction past the table changes nothing";
}

// --- whole walks through the tick ---------------------------------------------------

struct Walk {
  // The process that stands for the walk; its ending is what wakes `waiter`.
  std::uint16_t path_pid = 0;
  std::uint16_t waiter = 0;
};

// A process of the walk and a script process waiting for its result, as
// the intrinsic leaves them, and the request it appends.
Walk send_walker(Game& g, WorldPoint target, std::int32_t radius = 0) {
  UsecodeVm& m = g.scripts->machine;
  Walk w;
  w.path_pid = procs::insert(m, std::nullopt, NativeBody{}, kWalker, path::kFollowerProcessType);
  w.waiter = procs::insert(m, std::nullopt, NativeBody{}, 0, 0x100);
  EXPECT_TRUE(procs::wait_on(m, w.waiter, w.path_pid, true));
  // The wait is set up before the request is appended. The request itself starts nothing until a
  // tick carries it out.
  requests::append(m.requests, ScriptRequest::Pathfind{w.path_pid, kWalker, target, radius});
  return w;
}

// Ticks until the waiter wakes; its result, none after `limit` ticks.
std::optional<std::int32_t> wait_for(Game& g, const Walk& w, int limit = 2000) {
  // The default of 2000 lies above the follower's limit of 1800 ticks, so a walk that runs out of
  // time still reports its result before this loop gives up.
  for (int t = 0; t < limit; ++t) {
    game::tick(g);
    if (const auto r = procs::result_of(g.scripts->machine, w.waiter)) return r;
  }
  return std::nullopt;
}

TEST_F(Corridor, TheWaitingScriptWakesWithOneWhenTheWalkerArrives) {
  const Walk w = send_walker(g, {kEndX, kLaneY, 0});
  EXPECT_EQ(wait_for(g, w), 1);
  EXPECT_LE(std::abs(at(kWalker).x - kEndX), 48);
  EXPECT_EQ(at(kWalker).y, kLaneY);
  EXPECT_EQ(at(kWalker).frame, 102u) << "standing, facing east";
  EXPECT_TRUE(g.path_followers.empty());
}

TEST_F(Corridor, TheWaitingScriptWakesWithZeroWhenActorsBlockTheWay) {
  // The first plan ignores actors, so the walker sets out and is stopped on the way; the re-plan
  // then sees the lane closed. The actor covers x 728 to 760, hence the bound of 760 - 32.
  block_lane(760);
  const Walk w = send_walker(g, {kEndX, kLaneY, 0});
  EXPECT_EQ(wait_for(g, w), 0);
  EXPECT_LT(at(kWalker).x, 760 - 32) << "stopped before the other actor";
  EXPECT_TRUE(g.path_followers.empty());
}

TEST(PathWalk, RepeatsExactly) {
  auto run = [] {
    CorridorGame c;
    const Walk w = send_walker(c.g, {kEndX, kLaneY, 0});
    std::vector<StoredItem> trail;
    // 400 ticks must be enough for the whole walk, since the result is checked to be 1 afterwards.
    // Comparing the stored item of each tick catches a difference along the way, not just at the
    // end.
    for (int t = 0; t < 400; ++t) {
      game::tick(c.g);
      trail.push_back(c.at(kWalker));
    }
    EXPECT_EQ(procs::result_of(c.g.scripts->machine, w.waiter), 1);
    return trail;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(Corridor, ANewRequestEndsTheWalkerEarlierWalkWithZero) {
  const Walk first = send_walker(g, {kEndX, kLaneY, 0});
  // Lets the first request become a follower, so that the second has a walk under way to replace.
  game::tick(g);
  ASSERT_EQ(g.path_followers.size(), 1u);
  // The new target is 100 units from the start, beyond the arrival distance of 48, so the second
  // walk is still there to be checked after one tick.
  const Walk second = send_walker(g, {kStartX + 100, kLaneY, 0});
  game::tick(g);
  EXPECT_EQ(procs::result_of(g.scripts->machine, first.waiter), 0);
  ASSERT_EQ(g.path_followers.size(), 1u);
  EXPECT_EQ(g.path_followers[0].pid, second.path_pid);
  EXPECT_EQ(wait_for(g, second), 1);
}

TEST_F(Corridor, AFollowerWhoseProcessEndedIsDroppedWithoutAResult) {
  const Walk w = send_walker(g, {kEndX, kLaneY, 0});
  game::tick(g);
  // Ends the process without touching `path_followers`; the next tick has to notice and drop the
  // follower.
  procs::terminate_matching(g.scripts->machine, kWalker, path::kFollowerProcessType, 0);
  game::tick(g);
  EXPECT_TRUE(g.path_followers.empty());
  EXPECT_EQ(procs::result_of(g.scripts->machine, w.waiter), 0) << "woken by the ending alone";
}

TEST_F(Corridor, CombatEndsTheWalksOfNpcsButNotTheAvatars) {
  // The Avatar is item 1. It walks at y 800, outside the corridor, so the two walkers do not meet.
  support::lay(g, g.world, 1, actor_at(1, kStartX, 800));
  UsecodeVm& m = g.scripts->machine;
  const std::uint16_t avatar_pid = procs::insert(m, std::nullopt, NativeBody{}, 1, 516);
  const Walk w = send_walker(g, {kEndX, kLaneY, 0});
  requests::append(m.requests, ScriptRequest::Pathfind{avatar_pid, 1, {kEndX, 800, 0}, 0});
  game::tick(g);
  combat::set_in_combat(g.world, kWalker, true);
  combat::set_in_combat(g.world, 1, true);
  game::tick(g);
  EXPECT_EQ(procs::result_of(m, w.waiter), 0);
  ASSERT_EQ(g.path_followers.size(), 1u);
  EXPECT_EQ(g.path_followers[0].actor, 1);
}

TEST_F(Corridor, InCombatAShapeWithACombatWalkUsesIt) {
  EXPECT_EQ(path::walking_action(g.world, g.data->anim, kWalker), kWalk);
  combat::set_in_combat(g.world, kWalker, true);
  EXPECT_EQ(path::walking_action(g.world, g.data->anim, kWalker), kCombatWalk);
  // An empty table has no combat walk for the shape, so the plain walk is used although the walker
  // is still in combat.
  g.data->anim = AnimTable{};
  EXPECT_EQ(path::walking_action(g.world, g.data->anim, kWalker), kWalk);
}

TEST_F(Corridor, CancelForEndsOnlyThatActorsWalksAndWakesTheirScripts) {
  support::lay(g, g.world, 22, actor_at(22, kStartX, 800));
  UsecodeVm& m = g.scripts->machine;
  const Walk w = send_walker(g, {kEndX, kLaneY, 0});
  const std::uint16_t other = procs::insert(m, std::nullopt, NativeBody{}, 22, 516);
  requests::append(m.requests, ScriptRequest::Pathfind{other, 22, {kEndX, 800, 0}, 0});
  game::tick(g);
  // No tick follows: the follower must be gone and the waiting process must have its result as
  // soon as the call returns.
  path::cancel_for(g, kWalker);
  EXPECT_EQ(procs::result_of(m, w.waiter), 0);
  ASSERT_EQ(g.path_followers.size(), 1u);
  EXPECT_EQ(g.path_followers[0].actor, 22);
}

TEST(PathTick, WithoutScriptsFollowersWait) {
  CorridorGame c;
  // Without scripts the tick leaves followers as they are, neither stepped nor dropped, so `ticks`
  // stays at 0.
  c.g.scripts.reset();
  c.g.path_followers.push_back(toward_end());
  game::tick(c.g);
  EXPECT_EQ(c.g.path_followers.size(), 1u);
  EXPECT_EQ(c.g.path_followers[0].ticks, 0u);
}

}  // namespace
