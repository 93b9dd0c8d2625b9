// A new game's Avatar walked by held input through the whole update: into
// the edge of the fixture game's field in each of the eight directions, and
// back the other way. The fixture's stance steps forward like a walk, so at
// an edge the stance itself is refused.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/steps.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

// Ticks the Avatar may take to cross the field, and to stand still at its
// edge before it counts as stopped.
constexpr int kMostTicks = 1200;
constexpr int kStillTicks = 30;
// Far enough that it was a walk and not a shuffle on the spot.
constexpr std::int64_t kAWalk = 32;

WorldPoint avatar_at(const Game& g) {
  const Item* me = world::find(g.world, 1);
  return me ? WorldPoint{me->stored.x, me->stored.y, me->stored.z} : WorldPoint{};
}

// How far the Avatar got from `from` along the direction.
std::int64_t progress(WorldPoint from, WorldPoint to, std::uint64_t direction) {
  const auto unit = *collision::direction_step(direction);
  return (std::int64_t{to.x} - from.x) * unit.dx + (std::int64_t{to.y} - from.y) * unit.dy;
}

// Holds the walk in the direction until the Avatar has stood still for a
// while, or for `ticks` ticks; gives where it ends.
WorldPoint walk(Game& g, std::uint64_t direction, int ticks) {
  AvatarInput in;
  in.walk = 1;
  in.direction = direction;
  WorldPoint last = avatar_at(g);
  int still = 0;
  for (int t = 0; t < ticks && still < kStillTicks; ++t) {
    game::update(g, game::kTickSeconds, in);
    const WorldPoint now = avatar_at(g);
    still = now == last ? still + 1 : 0;
    last = now;
  }
  return last;
}

// Lets go of the walk for a few ticks, as a player lifts one key before
// pressing the other.
void let_go(Game& g) {
  for (int t = 0; t < 3; ++t) game::update(g, game::kTickSeconds, {});
}

TEST(AvatarEdges, WalksIntoEveryEdgeOfTheFieldAndBackAgain) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  for (std::uint64_t d = 0; d < 8; ++d) {
    auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
    ASSERT_TRUE(g) << g.error().to_string();
    const WorldPoint start = avatar_at(*g);
    const WorldPoint edge = walk(*g, d, kMostTicks);
    ASSERT_GE(progress(start, edge, d), kAWalk) << "direction " << d;
    // At the edge it stays, held against it.
    EXPECT_EQ(walk(*g, d, kStillTicks), edge) << "direction " << d;
    let_go(*g);
    const std::uint64_t back = (d + 4) % 8;
    const WorldPoint away = walk(*g, back, 3 * kStillTicks);
    EXPECT_GE(progress(edge, away, back), kAWalk) << "direction " << d;
  }
}

// Straight from one walk into the other, without letting go in between.
TEST(AvatarEdges, TurnsStraightAroundAtTheEdge) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  for (const std::uint64_t d : {1u, 2u, 6u}) {
    const WorldPoint edge = walk(*g, d, kMostTicks);
    const WorldPoint away = walk(*g, (d + 4) % 8, 3 * kStillTicks);
    EXPECT_GE(progress(edge, away, (d + 4) % 8), kAWalk) << "direction " << d;
  }
}

}  // namespace
