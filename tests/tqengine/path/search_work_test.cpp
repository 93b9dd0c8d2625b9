// The tick's bound on the work of path searches: a step knows beforehand
// whether it would search, and past the bound such a step leaves its
// follower as it was; the followers, and then the wanderers, that wait plan
// in their order on later ticks, with the paths they would have found.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "tests/tqengine/path/path_fixture.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/path/requests.hpp"
#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace {
// Named: the test files of a unity build are compiled together.
namespace search_work {

using namespace path_test;
using Steps = std::vector<PathStep>;

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

PathFollower toward_end() { return path::new_follower(kWalker, {kEndX, kLaneY, 0}, 0, 2, 0); }

void bump_blocked_count(Game& g) {
  world::change_actor(g.world, kWalker, [](ActorState& s) { ++s.blocked_count; });
}

TEST(SearchWork, AStepThatWouldSearchWaitsUntouchedOnceTheTicksSearchesAreSpent) {
  using Setup = std::function<void(CorridorGame&, PathFollower&)>;
  struct Row {
    const char* what;
    Setup setup;
    bool searches;
  };
  const Setup whole_step_east = [](CorridorGame&, PathFollower& f) { f.path = Steps{{2, 0}}; };
  const Row rows[] = {
      {"the first step plans", [](CorridorGame&, PathFollower&) {}, true},
      {"within 48 it arrives", [](CorridorGame& c, PathFollower&) { c.place(kEndX - 48, kLaneY); },
       false},
      {"the last tick still plans", [](CorridorGame&, PathFollower& f) { f.ticks = 1799; }, true},
      {"past the limit it gives up", [](CorridorGame&, PathFollower& f) { f.ticks = 1800; }, false},
      {"an animating actor only counts the tick",
       [](CorridorGame& c, PathFollower&) {
         actors::start_animation(c.g.world, c.d(), kWalker, kWalk, 2);
       },
       false},
      {"a path plays its next step", whole_step_east, false},
      {"a used-up path is dropped, to plan next tick",
       [&](CorridorGame& c, PathFollower& f) {
         whole_step_east(c, f);
         f.next = 1;
       },
       false},
      {"a cut-short step plans again",
       [&](CorridorGame& c, PathFollower& f) {
         whole_step_east(c, f);
         bump_blocked_count(c.g);
       },
       true},
      {"cut short after the last re-plan it gives up",
       [&](CorridorGame& c, PathFollower& f) {
         whole_step_east(c, f);
         f.replans = 3;
         bump_blocked_count(c.g);
       },
       false},
      {"an actor gone from the World waits",
       [](CorridorGame& c, PathFollower&) { world::remove_item(c.g.world, kWalker); }, false},
  };
  for (const Row& row : rows) {
    CorridorGame free_game;
    PathFollower free = toward_end();
    row.setup(free_game, free);
    EXPECT_EQ(path::would_search(free, free_game.g.world), row.searches) << row.what;
    std::uint64_t spent = 0;
    path::SearchWork open{spent, kUnbounded};
    const path::Progress r = path::step_follower(free, free_game.d(), free_game.g.world, &open);
    EXPECT_EQ(spent != 0, row.searches) << row.what << ": a search counts what it cost";

    CorridorGame spent_game;
    PathFollower waiting = toward_end();
    row.setup(spent_game, waiting);
    const PathFollower before = waiting;
    // Every row that searches has its walker in the World.
    const StoredItem stood = row.searches ? spent_game.at(kWalker) : StoredItem{};
    std::uint64_t all = 1;
    path::SearchWork none{all, 1};
    const path::Progress s =
        path::step_follower(waiting, spent_game.d(), spent_game.g.world, &none);
    if (row.searches) {
      EXPECT_EQ(s, path::kGoing) << row.what;
      EXPECT_EQ(waiting, before) << row.what << ": untouched, its tick not counted";
      EXPECT_EQ(spent_game.at(kWalker), stood) << row.what << ": the walker stood still";
      EXPECT_FALSE(actors::is_animating(spent_game.g.world, kWalker)) << row.what;
    } else {
      EXPECT_EQ(s, r) << row.what;
      EXPECT_EQ(waiting, free) << row.what << ": stepped as without the bound";
    }
  }
}

// Three walkers in the lane, 120 units apart, each sent to the east end by a
// script whose process waits.
struct Crowd : CorridorGame {
  static constexpr ItemNumber kWalkers[] = {kWalker, 21, 22};

  Crowd() {
    block_lane(kStartX + 120, 21);
    block_lane(kStartX + 240, 22);
    for (const ItemNumber n : kWalkers) {
      const std::uint16_t pid = procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, n,
                                              path::kFollowerProcessType);
      g.path_followers.push_back(path::new_follower(n, {kEndX, kLaneY, 0}, 0, 2, pid));
    }
  }
  // The followers' tick step with room for one search: the first of the
  // tick starts, whatever it costs, and no other.
  void step_with_one_search() {
    game::TickScratch scratch;
    scratch.search_work = path::kSearchWorkPerTick - 1;
    path::step_all(g, scratch);
  }
};

TEST(SearchWork, FollowersThatWaitPlanInTheirOrderOnLaterTicks) {
  Crowd unbounded;
  game::TickScratch scratch;
  path::step_all(unbounded.g, scratch);
  for (const PathFollower& f : unbounded.g.path_followers) ASSERT_TRUE(f.path) << f.actor;

  Crowd c;
  const PathFollowers fresh = c.g.path_followers;
  for (std::size_t tick = 0; tick < 3; ++tick) {
    c.step_with_one_search();
    ASSERT_EQ(c.g.path_followers.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const PathFollower& f = c.g.path_followers[k];
      if (k > tick) {
        EXPECT_EQ(f, fresh[k]) << "tick " << tick << ": waiting, untouched";
      } else {
        EXPECT_EQ(f.path, unbounded.g.path_followers[k].path) << "tick " << tick;
      }
    }
  }
}

TEST(SearchWork, WanderersShareTheTicksSearchesAfterTheFollowers) {
  Crowd c;
  c.g.path_followers.resize(1);
  const ItemNumber wanderer = 22;
  world::set_fast_area(c.g.world, *world::index_of(c.g.world, wanderer), true);
  path::carry_out(c.g, ScriptRequest::SetActivity{wanderer});
  WanderRecord& record = c.g.wanderers.at(wanderer);
  record.walk = path::new_follower(wanderer, {kEndX, kLaneY, 0}, 0, 2, record.pid);
  const WanderRecord idle = record;

  game::TickScratch scratch;
  scratch.search_work = path::kSearchWorkPerTick - 1;
  path::step_all(c.g, scratch);
  wander::step_all(c.g, scratch);
  EXPECT_TRUE(c.g.path_followers[0].path);
  EXPECT_EQ(c.g.wanderers.at(wanderer).walk, idle.walk) << "waiting behind the follower";

  game::TickScratch next;
  next.search_work = path::kSearchWorkPerTick - 1;
  path::step_all(c.g, next);  // its walker animates: no search
  wander::step_all(c.g, next);
  EXPECT_TRUE(c.g.wanderers.at(wanderer).walk->path);
}

}  // namespace search_work
}  // namespace
