// The pathfinder over a corridor and an open floor: what it finds, what
// blocks it, its single-precision distances and its limits.
#include "tqengine/src/path/find.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/tqengine/path/path_fixture.hpp"
#include "tqengine/src/world/actor_steps.hpp"

namespace {

using namespace path_test;
using Steps = std::vector<PathStep>;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Plays the path's steps in a copy of the World, as a follower would, and
// gives where the walker ends.
WorldPoint replay(const Game& g, const actors::AnimData& d, const Steps& steps) {
  World w = g.world;
  for (const PathStep& s : steps) {
    const auto end = actors::try_steps(w, d.table, kWalker, kWalk, s.direction, s.frames);
    if (!end) return {-1, -1, -1};
    StoredItem moved = world::find(w, kWalker)->stored;
    moved.x = end->x;
    moved.y = end->y;
    moved.z = end->z;
    world::set_record_of(w, d.world, kWalker, moved);
  }
  const StoredItem& s = world::find(w, kWalker)->stored;
  return {s.x, s.y, s.z};
}

TEST_F(Corridor, FindsTheWayAlongTheCorridorAndRepeatsIt) {
  const auto found = path::find(g.world, d(), kWalker, kWalk, kEndX, kLaneY, 48, false);
  ASSERT_TRUE(found);
  EXPECT_LE(std::abs(found->goal.x - kEndX), 48);
  EXPECT_LE(std::abs(found->goal.y - kLaneY), 48);
  EXPECT_EQ(replay(g, d(), found->steps), found->goal) << "every step plays from the one before";
  EXPECT_EQ(path::find(g.world, d(), kWalker, kWalk, kEndX, kLaneY, 48, false), found);
}

TEST_F(Corridor, OtherActorsBlockOnlyWhenAsked) {
  block_lane(760);
  EXPECT_TRUE(path::find(g.world, d(), kWalker, kWalk, kEndX, kLaneY, 48, false));
  EXPECT_FALSE(path::find(g.world, d(), kWalker, kWalk, kEndX, kLaneY, 48, true));
}

TEST_F(Corridor, FindsNothingForWhatIsMissingOrAlreadyThere) {
  struct Case {
    const char* what;
    ItemNumber actor;
    std::uint64_t action;
    std::int32_t x;
  };
  const Case cases[] = {
      {"no such actor", 99, kWalk, kEndX},
      {"no such action", kWalker, 7, kEndX},
      {"action past the table", kWalker, 1u << 20, kEndX},
      {"already within the tolerance", kWalker, kWalk, kStartX + 48},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path::find(g.world, d(), c.actor, c.action, c.x, kLaneY, 48, false), std::nullopt)
        << c.what;
  }
}

TEST_F(Corridor, EqualPrioritiesGoToTheOlderNode) {
  // In the open, east of the corridor. The last step can end within the
  // tolerance either north-east or south-east; both get priority 0, and
  // north-east (direction 1) was made first.
  place(1200, 800);
  const auto found = path::find(g.world, d(), kWalker, kWalk, 1400, 800, 48, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->steps, (Steps{{2, 0}, {2, 0}, {2, 0}, {2, 0}, {1, 0}}));
  EXPECT_EQ(found->goal, (WorldPoint{1360, 768, 0}));
}

TEST_F(Corridor, AWalkCutShortByAWallStillGivesThePartThatCameCloser) {
  // A post from x 1024 east stops the whole step east at x 1024. Its second
  // entry, at x 1016, came closest to the target and lies within the
  // tolerance; where the walk stopped, 8 units on, counts as reached but
  // is not near enough to it to hide it.
  support::lay(g, g.world, 302, support::stored_at(kPostShape, 1056, 1200));
  place(1000, 880);
  const auto found = path::find(g.world, d(), kWalker, kWalk, 1016, 884, 8, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->steps, (Steps{{2, 2}}));
  EXPECT_EQ(found->goal, (WorldPoint{1016, 880, 0}));
  EXPECT_FALSE(path::find(g.world, d(), kWalker, kWalk, 1024, 880, 4, false))
      << "a walk cut short where it came closest leaves nothing that was not reached";
}

TEST_F(Corridor, GivesUpAfterItsExpansions) {
  place(1200, 800);
  EXPECT_TRUE(path::find(g.world, d(), kWalker, kWalk, 1200 + 600, 800, 48, false));
  EXPECT_FALSE(path::find(g.world, d(), kWalker, kWalk, 1200 + 20000, 800, 48, false))
      << "300 expansions of 32 units never get that far";
}

TEST(PathDistances, AreSinglePrecisionTruncatedAndClamped) {
  struct Case {
    std::int32_t x, y, tx, ty;
    std::uint32_t octile;
  };
  const Case octiles[] = {
      {0, 0, 3, 4, 5},                // 3 * 1.4142135 + 1 = 5.24
      {0, 0, 100, 100, 141},          // 141.42
      {10, -5, -10, 5, 24},           // 10 * 1.4142135 + 10 = 24.14
      {0, 0, 16777217, 0, 16777216},  // past float's integers
      {kMin, 0, kMax, 0, 0xFFFFFFFFu},
      {kMin, kMin, kMax, kMax, 0xFFFFFFFFu},
  };
  for (const Case& c : octiles)
    EXPECT_EQ(path::octile(c.x, c.y, c.tx, c.ty), c.octile) << c.tx << " " << c.ty;
  EXPECT_EQ(path::straight({0, 0, 0}, {3, 4, 0}), 5u);
  EXPECT_EQ(path::straight({0, 0, 0}, {1, 1, 1}), 1u);
  EXPECT_EQ(path::straight({5, 5, 5}, {5, 5, 5}), 0u);
  EXPECT_EQ(path::straight({kMin, kMin, kMin}, {kMax, kMax, kMax}), 0xFFFFFFFFu);
}

}  // namespace
