// Flights over a small World: free falls, bounces off walls and floors,
// slides off spots an item cannot rest on, and the ends of a flight.
#include "tqengine/src/gravity/gravity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint32_t kBall = 1;
constexpr std::uint32_t kFloor = 2;
constexpr std::uint32_t kSoftFloor = 3;
constexpr std::uint32_t kWall = 4;
constexpr std::uint32_t kBlock = 5;
constexpr std::uint32_t kHalfFloor = 6;
constexpr std::uint32_t kGravityAvatarShape = 7;
constexpr ItemNumber kBallNumber = 300;

constexpr std::uint16_t kSolid = shapeflag::kSolid;
constexpr std::uint16_t kWalk = shapeflag::kSurfaceB;

Game flight_game() {
  return support::GameBuilder()
      .shape(kBall, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1})
      .shape(kFloor, {.flags = kSolid, .x_size = 8, .y_size = 8, .z_size = 1})
      .shape(kSoftFloor, {.flags = kSolid | kWalk, .x_size = 8, .y_size = 8, .z_size = 1})
      .shape(kWall, {.flags = kSolid, .x_size = 1, .y_size = 8, .z_size = 32})
      .shape(kBlock, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 1})
      .shape(kHalfFloor, {.flags = kSolid | kWalk, .x_size = 4, .y_size = 8, .z_size = 1})
      .shape(kGravityAvatarShape, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 5})
      .build();
}

struct Report {
  std::vector<Landing> landings;
  std::vector<Contact> contacts;
};

// One tick of the list; the report of that tick.
Report tick(Game& g, std::vector<MovingItem>& list) {
  Report r;
  gravity::step_all(list, g, {r.landings, r.contacts});
  return r;
}

WorldPoint where(const Game& g, ItemNumber n) {
  const StoredItem& s = world::find(g.world, n)->stored;
  return {s.x, s.y, s.z};
}

MovingItem record(std::int32_t vx, std::int32_t vy, std::int32_t vz, std::int32_t gravity,
                  std::int32_t top_z) {
  MovingItem r;
  r.vx = vx;
  r.vy = vy;
  r.vz = vz;
  r.gravity = gravity;
  r.top_z = top_z;
  r.item = kBallNumber;
  r.pids = {7};
  return r;
}

// --- Free flight --------------------------------------------------------

TEST(Gravity, AFreeFallLowersTheSpeedAfterEachMove) {
  Game g = flight_game();
  support::lay(g, g.world, kBallNumber, support::stored_at(kBall, 1000, 1000, 100));
  std::vector<MovingItem> list{record(0, 0, 0, 4, 100)};
  std::vector<std::int32_t> heights;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(tick(g, list).landings.empty());
    heights.push_back(where(g, kBallNumber).z);
  }
  EXPECT_EQ(heights, (std::vector<std::int32_t>{100, 96, 88, 76}));
  EXPECT_EQ(list.at(0).vz, -16);
}

TEST(Gravity, AnItemFallingAtHeightZeroLandsAtOnceWithTheHeightItFell) {
  Game g = flight_game();
  support::lay(g, g.world, kBallNumber, support::stored_at(kBall, 1000, 1000, 0));
  std::vector<MovingItem> list{record(5, 5, -1, 4, 40)};
  const Report r = tick(g, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(r.landings, (std::vector<Landing>{{40, kBallNumber, {7}}}));
  EXPECT_EQ(where(g, kBallNumber), (WorldPoint{1000, 1000, 0})) << "it did not move";
}

// --- Meeting something: one table ----------------------------------------

struct Scene {
  std::uint32_t shape;
  WorldPoint at;
  std::uint16_t npc = 0;
};

struct Flight {
  const char* what;
  std::vector<Scene> scene;  // numbered from 400
  WorldPoint start;
  MovingItem r;
  std::uint16_t ball_npc = 0;
  // After one tick: still moving with this position and velocity, or
  // landed having fallen this far.
  WorldPoint end;
  std::int32_t vx, vy, vz;
  std::optional<std::int32_t> fall;
};

MovingItem with_slide(MovingItem r) {
  r.slide = 1;
  return r;
}

const Scene kHardFloor{kFloor, {1100, 1100, 0}};
const Scene kSoft{kSoftFloor, {1100, 1100, 0}};
const Scene kWallAhead{kWall, {1040, 1200, 0}};
// An actor's head: solid, but nothing to stand on.
const Scene kHead{kBlock, {1000, 1000, 0}, 9};

class Flights : public testing::TestWithParam<Flight> {};

TEST_P(Flights, OneTickMatches) {
  const Flight& c = GetParam();
  Game g = flight_game();
  g.world.rng.state = 1;  // the next draw is 270369: 369 of 1000
  ItemNumber n = 400;
  for (const Scene& s : c.scene) {
    StoredItem stored = support::stored_at(s.shape, s.at.x, s.at.y, s.at.z);
    stored.npc = s.npc;
    support::lay(g, g.world, n++, stored);
  }
  StoredItem ball = support::stored_at(kBall, c.start.x, c.start.y, c.start.z);
  ball.npc = c.ball_npc;
  support::lay(g, g.world, kBallNumber, ball);
  std::vector<MovingItem> list{c.r};
  const Report r = tick(g, list);

  EXPECT_EQ(r.contacts, (std::vector<Contact>{{kBallNumber, 400}}));
  EXPECT_EQ(where(g, kBallNumber), c.end);
  if (c.fall) {
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(r.landings, (std::vector<Landing>{{*c.fall, kBallNumber, {7}}}));
    return;
  }
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(r.landings.empty());
  EXPECT_EQ(list[0].vx, c.vx);
  EXPECT_EQ(list[0].vy, c.vy);
  EXPECT_EQ(list[0].vz, c.vz);
}

// A row still moving after the tick with this velocity.
Flight moving(const char* what, Scene floor, WorldPoint start, MovingItem r, WorldPoint end,
              std::int32_t vx, std::int32_t vy, std::int32_t vz) {
  return {what, {floor}, start, std::move(r), 0, end, vx, vy, vz, std::nullopt};
}
// A row that landed, the ball with this NPC word.
Flight landed(const char* what, Scene floor, WorldPoint start, MovingItem r, std::uint16_t npc,
              WorldPoint end, std::int32_t fall) {
  return {what, {floor}, start, std::move(r), npc, end, 0, 0, 0, fall};
}

INSTANTIATE_TEST_SUITE_P(
    Gravity, Flights,
    testing::Values(
        // The wall blocks x only: vx turns and halves, vy and vz stay, no
        // gravity this tick; sliding keeps the whole speed.
        moving("wall", kWallAhead, {1000, 1000, 100}, record(16, 4, 0, 3, 100), {1008, 1002, 100},
               -8, 4, 0),
        moving("wall_sliding", kWallAhead, {1000, 1000, 100}, with_slide(record(16, 4, 0, 3, 100)),
               {1008, 1002, 100}, -16, 4, 0),
        // A slow fall onto a soft floor rests (-6 >= -2 x 4)...
        landed("soft_rest", kSoft, {1000, 1000, 12}, record(0, 0, -6, 4, 12), 0, {1000, 1000, 8},
               4),
        // ...and bounces on a hard one: up 6 / 3 = 2, turned by the draw.
        moving("hard_bounce", kHardFloor, {1000, 1000, 12}, record(0, 0, -6, 4, 12),
               {1000, 1000, 8}, 1, 0, 2),
        // Falling at 20: up 6, sideways (5, -2) halved above 2.
        moving("hard_damping", kHardFloor, {1000, 1000, 27}, record(0, 0, -20, 4, 27),
               {1000, 1000, 8}, 2, -2, 6),
        // On a soft floor a quarter sideways and a sixth of the fall upward.
        moving("soft_damping", kSoft, {1000, 1000, 27}, record(0, 0, -20, 4, 27), {1000, 1000, 8},
               1, 0, 3),
        // An actor rests on its first landing however fast it falls.
        landed("actor", kHardFloor, {1000, 1000, 27}, record(0, 0, -20, 4, 40), 300,
               {1000, 1000, 8}, 32),
        // Nothing to stand on: it slides off at 16 or more each way, vz 0.
        moving("head", kHead, {1000, 1000, 12}, record(0, 0, -6, 4, 12), {1000, 1000, 8}, 16, 16,
               0),
        // Moving sideways too, it stops on the head two steps of three along.
        moving("head_keeps_fast", kHead, {1000, 1000, 12}, record(-5, 20, -6, 4, 12),
               {997, 1013, 8}, -16, 20, 0)),
    [](const testing::TestParamInfo<Flight>& info) { return std::string(info.param.what); });

// --- The Avatar under the classic climbing rules -------------------------

TEST(Gravity, TheClassicAvatarRestsOnlyOnADiagonalPairOfQuarters) {
  Game g = flight_game();
  g.world.classic_climbing = 1;
  g.world.rng.state = 1;  // bit 0 of the next draw is 1: vy goes to -4
  // Only the east half of the Avatar's footprint (936..1000) has floor.
  support::lay(g, g.world, 400, support::stored_at(kHalfFloor, 1104, 1100, 0));
  StoredItem avatar = support::stored_at(kGravityAvatarShape, 1000, 1000, 12);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  MovingItem r = record(0, 0, -6, 4, 12);
  r.item = kAvatar;
  std::vector<MovingItem> list{r};
  EXPECT_TRUE(tick(g, list).landings.empty());
  ASSERT_EQ(list.size(), 1u);
  // Pushed west, away from the quarters that held, and on at least 4 each way.
  EXPECT_EQ(list[0].slide, 1);
  EXPECT_EQ(list[0].vx, -8);
  EXPECT_EQ(list[0].vy, -4);
  EXPECT_EQ(list[0].vz, 0);
  EXPECT_EQ(list[0].top_z, 8);

  // With floor under every quarter it stands.
  Game h = flight_game();
  h.world.classic_climbing = 1;
  support::lay(h, h.world, 400, support::stored_at(kSoftFloor, 1100, 1100, 0));
  support::lay(h, h.world, kAvatar, avatar);
  std::vector<MovingItem> again{r};
  const Report landed = tick(h, again);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(landed.landings, (std::vector<Landing>{{4, kAvatar, {7}}}));
}

// --- How a flight ends ----------------------------------------------------

TEST(Gravity, AnItemThatVanishesOrIsPutAwayLandsWithFallZero) {
  Game g = flight_game();
  support::lay(g, g.world, kBallNumber, support::stored_at(kBall, 1000, 1000, 100));
  support::lay(g, g.world, 301, support::stored_at(kBall, 2000, 2000, 100));
  std::vector<MovingItem> list{record(0, 0, -4, 4, 100), record(0, 0, -4, 4, 100)};
  list[1].item = 301;
  list[1].pids = {8};
  world::remove_item(g.world, kBallNumber);
  world::set_off_map(g.world, 301, true);
  const Report r = tick(g, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(r.landings, (std::vector<Landing>{{0, kBallNumber, {7}}, {0, 301, {8}}}));
}

TEST(Gravity, AFlightThatNeverLandsEndsAfterTheLongestFlight) {
  Game g = flight_game();
  support::lay(g, g.world, kBallNumber, support::stored_at(kBall, 1000, 1000, 100));
  // Hovering: no speed and no gravity, so it would never come down.
  std::vector<MovingItem> list{record(0, 0, 0, 0, 100)};
  for (std::uint32_t i = 0; i < gravity::kMaxFlightTicks; ++i) {
    ASSERT_TRUE(tick(g, list).landings.empty()) << "tick " << i;
  }
  const Report r = tick(g, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(r.landings, (std::vector<Landing>{{0, kBallNumber, {7}}}));
}

TEST(Gravity, RecordsThatLandLeaveTheListAndTheRestKeepTheirOrder) {
  Game g = flight_game();
  support::lay(g, g.world, 300, support::stored_at(kBall, 1000, 1000, 50));
  support::lay(g, g.world, 301, support::stored_at(kBall, 2000, 2000, 0));
  support::lay(g, g.world, 302, support::stored_at(kBall, 3000, 3000, 50));
  std::vector<MovingItem> list{record(0, 0, 0, 4, 50), record(0, 0, -1, 4, 0),
                               record(0, 0, 0, 4, 50)};
  list[1].item = 301;
  list[2].item = 302;
  tick(g, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].item, 300);
  EXPECT_EQ(list[1].item, 302);
}

TEST(Gravity, TheSameFlightRepeatsExactly) {
  auto run = [] {
    Game g = flight_game();
    support::lay(g, g.world, 400, support::stored_at(kFloor, 1100, 1100, 0));
    support::lay(g, g.world, kBallNumber, support::stored_at(kBall, 1000, 1000, 200));
    std::vector<MovingItem> list{record(3, -2, 0, 3, 200)};
    std::vector<WorldPoint> path;
    for (int i = 0; i < 200 && !list.empty(); ++i) {
      tick(g, list);
      path.push_back(where(g, kBallNumber));
    }
    return path;
  };
  const std::vector<WorldPoint> first = run();
  EXPECT_GT(first.size(), 20u);
  EXPECT_EQ(first, run());
}

}  // namespace
