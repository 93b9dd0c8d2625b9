/*
 * Moves boxes along straight lines and checks where they stop, what stopped them and on which
 * axes. A path is cut into steps of about eight units, each tested against the World, and the last
 * free position is the answer, except that a fall goes on to the top of its blocker. The first
 * tests trace a shape that need not exist as an item; later ones move real items with move_along,
 * and the last group raises and lowers a table with move_checked along with the things resting on
 * it. Traces name a blocker by its record index, while the moving functions report item numbers.
 */
#include "tqengine/src/world/sweep.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/world_builder.hpp"

namespace {

constexpr std::int32_t kSweepMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSweepMin = std::numeric_limits<std::int32_t>::min();

// Shapes; sizes in 32-unit cells (x, y) and 8-unit steps (z).
constexpr std::uint32_t kBall = 1;        // 1 x 1 x 1, solid
constexpr std::uint32_t kSweepTable = 2;  // 2 x 2 x 1, solid
constexpr std::uint32_t kPillar = 3;      // 1 x 1 x 8, solid
constexpr std::uint32_t kSweepBush = 4;   // 2 x 2 x 2, solid
constexpr std::uint32_t kPlate = 5;       // 2 x 2 x 1, solid
constexpr std::uint32_t kLamp = 6;        // 1 x 1 x 1, shape flag bit 0: never carried
constexpr std::uint32_t kCup = 7;         // 1 x 1 x 1, solid
constexpr std::uint32_t kLongTable = 8;   // 4 x 2 x 1, solid

// The random test draws shape numbers from 1 to 8, so every number in that range has to be
// declared here. The lamp is the one shape that is not solid.
void sweep_declare_shapes(support::WorldBuilder& b) {
  const std::uint16_t solid = shapeflag::kSolid;
  b.shape(kBall, {.flags = solid, .x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kSweepTable, {.flags = solid, .x_size = 2, .y_size = 2, .z_size = 1});
  b.shape(kPillar, {.flags = solid, .x_size = 1, .y_size = 1, .z_size = 8});
  b.shape(kSweepBush, {.flags = solid, .x_size = 2, .y_size = 2, .z_size = 2});
  b.shape(kPlate, {.flags = solid, .x_size = 2, .y_size = 2, .z_size = 1});
  b.shape(kLamp, {.flags = shapeflag::kRoofMap, .x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kCup, {.flags = solid, .x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kLongTable, {.flags = solid, .x_size = 4, .y_size = 2, .z_size = 1});
}

// index() turns an item number into the record index that traces report, and the item must exist,
// as the lookup is dereferenced unchecked. at() reads the stored position, so it shows what a move
// has written.
class Sweep : public ::testing::Test {
 protected:
  Sweep() { sweep_declare_shapes(b); }
  World& w() { return b.world(); }
  std::uint32_t index(ItemNumber n) { return *world::index_of(w(), n); }
  WorldPoint at(ItemNumber n) {
    const StoredItem& s = b.item(n).stored;
    return {s.x, s.y, s.z};
  }
  collision::Trace drop(WorldPoint from, WorldPoint to, std::vector<std::uint32_t> ignore = {}) {
    // The index 9999 lies beyond the records of these small Worlds, so no item is left out as the
    // moving one.
    return collision::drop_position(w(), b.data(), kBall, 9999, from, to, ignore);
  }
  support::WorldBuilder b;
};

// --- drop_position -------------------------------------------------------------

TEST(SweepSteps, TakesOneStepForEveryEightUnitsOfTheLongestAxis) {
  struct Case {
    WorldPoint to;
    std::int64_t steps;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1},  {{1, 0, 0}, 1},  {{0, -7, 0}, 1},  {{0, 0, 8}, 1},    {{0, 0, -9}, 2},
      {{9, 3, -2}, 2}, {{16, 0, 0}, 2}, {{3, -17, 5}, 3}, {{256, 0, 0}, 32}, {{0, 65536, 0}, 8192},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collision::sweep_steps({0, 0, 0}, c.to), c.steps) << c.to.x << " " << c.to.y;
  }
  EXPECT_EQ(
      collision::sweep_steps({kSweepMin, kSweepMin, kSweepMin}, {kSweepMax, kSweepMax, kSweepMax}),
      collision::kMaxSweepSteps);
}

// The fall of 100 takes 13 steps. Step 11 ends at 100 - 84 = 16; step 12 would reach 8, inside the
// table, which spans 2 to 10.
TEST_F(Sweep, DropStraightDownLandsOnTheTable) {
  const ItemNumber table = b.add(kSweepTable, 100, 100, 2);  // top 10
  // The last free step leaves the ball at 16; it falls on to the top.
  EXPECT_EQ(drop({90, 90, 100}, {90, 90, 0}),
            (collision::Trace{{90, 90, 10}, index(table), collision::axis::kZ}));
}

// The ball is 8 high, so at 30 its top is at 38, under the table at 40. A rise is not carried on
// to touch the blocker, unlike a fall.
TEST_F(Sweep, RisingIntoATableStopsBelowIt) {
  const ItemNumber table = b.add(kSweepTable, 100, 100, 40);
  // Steps of 100 / 13 units: the ball reaches 30 and hits the table going to 38.
  EXPECT_EQ(drop({90, 90, 0}, {90, 90, 100}),
            (collision::Trace{{90, 90, 30}, index(table), collision::axis::kZ}));
}

// A move of 7 is tested at its end only, so the ball stays at 100. A move of 9 has a free halfway
// point at 104, since 9 / 2 is cut to 4, and the ball gets that far.
TEST_F(Sweep, SevenUnitsAreOneStepAndNineAreTwo) {
  const ItemNumber wall = b.add(kSweepTable, 170, 100, 0);  // from x 106
  EXPECT_EQ(drop({100, 90, 0}, {107, 90, 0}),
            (collision::Trace{{100, 90, 0}, index(wall), collision::axis::kX}));
  EXPECT_EQ(drop({100, 90, 0}, {109, 90, 0}),
            (collision::Trace{{104, 90, 0}, index(wall), collision::axis::kX}));
}

// The first step goes 8 along both axes. Along x alone the ball reaches 108 and enters the wall at
// 106; along y alone it stays west of it, so only x is blocked. At the corner neither axis alone
// causes an overlap, and then all axes count as blocked.
TEST_F(Sweep, BlockedAxesAreThoseBlockedAlone) {
  const ItemNumber wall = b.add(kSweepTable, 170, 100, 0);    // east: x 106..170, y 36..100
  const ItemNumber corner = b.add(kSweepTable, 164, 300, 0);  // x 100..164, y 236..300
  EXPECT_EQ(drop({100, 90, 0}, {116, 106, 0}),
            (collision::Trace{{100, 90, 0}, index(wall), collision::axis::kX}));
  // North-east, only the diagonal meets the corner.
  EXPECT_EQ(drop({100, 338, 0}, {108, 330, 0}),
            (collision::Trace{{100, 338, 0}, index(corner), collision::axis::kAll}));
}

TEST(SweepLanding, FallStoppedByAWallLandsOnlyOnTheWallsTop) {
  // The fall moves east into a pillar with a table below; the trace lands
  // on the top of the blocker it meets first, never on another.
  for (const bool pillar_first : {true, false}) {
    support::WorldBuilder b;
    sweep_declare_shapes(b);
    ItemNumber pillar = 0, table = 0;
    if (pillar_first) pillar = b.add(kPillar, 138, 100, 0);  // x 106..138, 0..64
    table = b.add(kSweepTable, 100, 100, 28);                // x 36..100, 28..36
    if (!pillar_first) pillar = b.add(kPillar, 138, 100, 0);
    const auto trace = collision::drop_position(b.world(), b.data(), kBall, 9999, {100, 90, 40},
                                                {116, 90, 24}, {});
    const auto index = [&](ItemNumber n) { return *world::index_of(b.world(), n); };
    if (pillar_first) {
      EXPECT_EQ(trace, (collision::Trace{{100, 90, 40}, index(pillar), 5}));
    } else {
      EXPECT_EQ(trace, (collision::Trace{{100, 90, 36}, index(table), 5}));
    }
  }
}

// A record can be passed over in two ways, by being listed or by being the moving item itself.
// Both take record indexes, and both let the ball reach the target with no hit and no blocked
// axis.
TEST_F(Sweep, IgnoredAndOwnRecordsNeverBlock) {
  const ItemNumber table = b.add(kSweepTable, 100, 100, 0);
  const WorldPoint from{90, 90, 100}, to{90, 90, 0};
  EXPECT_EQ(drop(from, to, {index(table)}), (collision::Trace{to, std::nullopt, 0}));
  EXPECT_EQ(collision::drop_position(w(), b.data(), kBall, index(table), from, to, {}),
            (collision::Trace{to, std::nullopt, 0}));
}

// The trace walks the cells of a step only when they change; what it finds
// must be what a cell walk of every step finds.
TEST(SweepCells, TraceStopsWhereAWalkOfEveryStepStops) {
  support::WorldBuilder b;
  sweep_declare_shapes(b);
  // The fixed seed repeats the same scene on every run, so a failure can be reproduced from the
  // trial number in its message.
  std::mt19937 rng(2110);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 300; ++i) {
    const std::uint32_t shape = static_cast<std::uint32_t>(coord(1, 8));
    b.add(shape, coord(0, 1500), coord(0, 1500), coord(0, 120));
  }
  const World& w = b.world();
  const std::uint32_t own = 3;
  // The repeated 7 checks that a duplicate in the ignore list does no harm.
  const std::vector<std::uint32_t> ignore = {5, 7, 7};
  int blocked = 0;
  for (int t = 0; t < 400; ++t) {
    const WorldPoint from{coord(0, 1500), coord(0, 1500), coord(0, 200)};
    const WorldPoint to{from.x + coord(-300, 300), from.y + coord(-300, 300), coord(0, 200)};
    const auto trace = collision::drop_position(w, b.data(), kBall, own, from, to, ignore);
    const std::int64_t n = collision::sweep_steps(from, to);
    WorldPoint prev = from;
    std::optional<std::uint32_t> hit;
    for (std::int64_t i = 1; i <= n && !hit; ++i) {
      // These points have to match the trace's own to the unit: multiply first, then divide,
      // cutting toward zero, always from the start and not from the previous point, so that
      // rounding does not add up.
      const WorldPoint p{static_cast<std::int32_t>(from.x + (std::int64_t{to.x} - from.x) * i / n),
                         static_cast<std::int32_t>(from.y + (std::int64_t{to.y} - from.y) * i / n),
                         static_cast<std::int32_t>(from.z + (std::int64_t{to.z} - from.z) * i / n)};
      // The height of the previous point is passed too, so the test covers the whole stretch the
      // ball passes in this step and not just its end.
      hit = collision::blocked_span(w, b.data(), kBall, p, prev.z, own, ignore);
      if (!hit) prev = p;
    }
    ASSERT_EQ(trace.hit, hit) << t;
    if (hit) {
      ++blocked;
      // Only x and y are compared after a hit, because a trace that falls may end lower than the
      // last free step, on top of its blocker.
      EXPECT_EQ(trace.end.x, prev.x) << t;
      EXPECT_EQ(trace.end.y, prev.y) << t;
    } else {
      EXPECT_EQ(trace.end, to) << t;
    }
  }
  // Of the 400 traces a fair share must hit and a fair share must not; otherwise the comparison
  // above would prove little.
  EXPECT_GT(blocked, 40);
  EXPECT_LT(blocked, 360);
}

// Differences here reach 2 to the 32nd minus 1, too large for 32 bits. With the number of steps
// capped, each one is far longer than the table, and the trace passes it without a hit.
TEST_F(Sweep, HostileSegmentGetsAnAnswer) {
  b.add(kSweepTable, 100, 100, 0);
  const WorldPoint low{kSweepMin, kSweepMin, kSweepMin}, high{kSweepMax, kSweepMax, kSweepMax};
  EXPECT_EQ(drop(low, high), (collision::Trace{high, std::nullopt, 0}));
  EXPECT_EQ(drop(high, low), (collision::Trace{low, std::nullopt, 0}));
  EXPECT_EQ(drop({kSweepMax, kSweepMin, 0}, {kSweepMin, kSweepMax, 0}).hit, std::nullopt);
}

// --- move_along ----------------------------------------------------------------

TEST_F(Sweep, MoveAlongGoesToTheTargetWhenFree) {
  const ItemNumber ball = b.add(kBall, 100, 100, 0);
  EXPECT_EQ(collision::move_along(w(), b.data(), ball, {300, 200, 16}), collision::MoveAlong{});
  EXPECT_EQ(at(ball), (WorldPoint{300, 200, 16}));
  EXPECT_EQ(b.item(ball).x0, 268) << "the box follows";
}

TEST_F(Sweep, MoveAlongStopsBeforeTheFirstObstacle) {
  const ItemNumber ball = b.add(kBall, 100, 90, 0);
  const ItemNumber wall = b.add(kSweepTable, 170, 100, 0);
  EXPECT_EQ(collision::move_along(w(), b.data(), ball, {109, 90, 0}),
            (collision::MoveAlong{true, wall, collision::axis::kX}));
  EXPECT_EQ(at(ball), (WorldPoint{104, 90, 0}));
}

// At the end the ball's box starts at 108 and still overlaps the bush, which ends at 110. What the
// ball overlaps at the start is passed over along the whole path, not just until it is out.
TEST_F(Sweep, MoveAlongPassesThroughWhatItStartsIn) {
  const ItemNumber ball = b.add(kBall, 100, 90, 0);
  b.add(kSweepBush, 110, 100, 0);  // x 46..110: around the ball and beyond it
  EXPECT_EQ(collision::move_along(w(), b.data(), ball, {140, 90, 0}), collision::MoveAlong{});
  EXPECT_EQ(at(ball), (WorldPoint{140, 90, 0}));
}

// A missing item gives the same result as a free move, so the length of the changed list is what
// shows that nothing was written. One number has been removed and the other was never added.
TEST_F(Sweep, MoveAlongOfAMissingItemChangesNothing) {
  const ItemNumber ball = b.add(kBall, 100, 90, 0);
  world::remove_item(w(), ball);
  const std::uint64_t changed = w().changed().size();
  EXPECT_EQ(collision::move_along(w(), b.data(), ball, {140, 90, 0}), collision::MoveAlong{});
  EXPECT_EQ(collision::move_along(w(), b.data(), 4321, {140, 90, 0}), collision::MoveAlong{});
  EXPECT_EQ(w().changed().size(), changed);
}

// The targets are reached one after another, each from the last, so the second move already
// crosses the whole range of coordinates.
TEST_F(Sweep, MoveAlongToHostileTargetsGetsAnAnswer) {
  const ItemNumber ball = b.add(kBall, 100, 90, 0);
  b.add(kSweepTable, 5000, 5000, 0);
  for (const WorldPoint target :
       {WorldPoint{kSweepMax, kSweepMax, kSweepMax}, WorldPoint{kSweepMin, kSweepMin, kSweepMin},
        WorldPoint{kSweepMax, kSweepMin, 0}, WorldPoint{0, 0, 0}}) {
    const auto moved = collision::move_along(w(), b.data(), ball, target);
    EXPECT_FALSE(moved.hit);
    EXPECT_EQ(at(ball), target);
  }
}

// --- move_checked --------------------------------------------------------------

// A long table (x 36..164, y 36..100) with a cup on its north-west corner, a
// lamp that is never carried on its south-west corner, and a plate on its
// east end reaching 32 past its edge; the middle of its top is free.
struct Scene {
  ItemNumber table = 0, cup = 0, lamp = 0, plate = 0;
};

// The three items sit at table_z + 8, exactly the table's top, so they count as resting on it. The
// free part of the top runs from x 68 to 132.
Scene lay(support::WorldBuilder& b, std::int32_t table_z) {
  Scene s;
  s.table = b.add(kLongTable, 164, 100, table_z);
  s.cup = b.add(kCup, 68, 68, table_z + 8);
  s.lamp = b.add(kLamp, 68, 100, table_z + 8);
  s.plate = b.add(kPlate, 196, 100, table_z + 8);
  return s;
}

// The scene starts with zeros for item numbers, so a test has to fill it with lay() before it
// calls ascend().
class Ascend : public Sweep {
 protected:
  collision::CheckedMove ascend(std::int32_t dz) {
    return collision::move_checked(w(), b.data(), s.table, dz);
  }
  Scene s;
};

// The table rises from 0 to 8, and the cup and the plate go from 8 to 16 with it. They end on the
// map with the World as holder, so the carry leaves no trace in their records.
TEST_F(Ascend, RaisingTheTableCarriesWhatRestsOnIt) {
  s = lay(b, 0);
  EXPECT_EQ(ascend(8), (collision::CheckedMove{true, {}}));
  EXPECT_EQ(at(s.table).z, 8);
  EXPECT_EQ(at(s.plate).z, 16);
  EXPECT_EQ(at(s.cup).z, 16);
  EXPECT_EQ(at(s.lamp).z, 8) << "never carried";
  for (const ItemNumber n : {s.plate, s.cup}) {
    EXPECT_FALSE(b.item(n).off_map);
    EXPECT_EQ(b.item(n).holder.kind, holder::kWorld);
  }
}

TEST(AscendTable, CarriedItemThatDoesNotFitStaysBehind) {
  struct Case {
    const char* what;
    std::int32_t table_z, dz;
    bool listed;
  };
  // The ball fills 16 to 24 in height beside the table. Raising takes the plate from 8 to 16 and
  // lowering from 24 to 16, so both ways its new place is taken and it keeps its old height, while
  // the cup moves. Only the lowered case lists the plate as left behind.
  const Case cases[] = {{"raised", 0, 8, false}, {"lowered", 16, -8, true}};
  for (const Case& c : cases) {
    support::WorldBuilder b;
    sweep_declare_shapes(b);
    const Scene s = lay(b, c.table_z);
    b.add(kBall, 196, 100, 16);  // x 164..196: under the plate's new place, clear of the table
    const auto result = collision::move_checked(b.world(), b.data(), s.table, c.dz);
    const std::vector<ItemNumber> left =
        c.listed ? std::vector<ItemNumber>{s.plate} : std::vector<ItemNumber>{};
    EXPECT_EQ(result, (collision::CheckedMove{true, left})) << c.what;
    EXPECT_EQ(b.item(s.table).stored.z, c.table_z + c.dz) << c.what;
    EXPECT_EQ(b.item(s.plate).stored.z, c.table_z + 8) << c.what << ": where it was";
    EXPECT_EQ(b.item(s.cup).stored.z, c.table_z + c.dz + 8) << c.what;
    EXPECT_FALSE(b.item(s.plate).off_map) << c.what;
  }
}

// The rise of 16 is made in two steps. At 8 the table's top touches the ball at 16, and the next
// step would overlap it. So moved being false means that the table did not get all the way, not
// that it stayed put; the carried items rise by the 8 it did cover.
TEST_F(Ascend, CarriedItemsFollowATableThatStopsShort) {
  s = lay(b, 0);
  b.add(kBall, 100, 100, 16);  // over the middle of the table, clear of what rests on it
  const auto result = ascend(16);
  EXPECT_FALSE(result.moved);
  EXPECT_TRUE(result.left_behind.empty());
  EXPECT_EQ(at(s.table).z, 8);
  EXPECT_EQ(at(s.plate).z, 16);
  EXPECT_EQ(at(s.cup).z, 16);
}

TEST_F(Ascend, NoMoveChangesNothing) {
  s = lay(b, 0);
  // Laying the scene may already have filled the changed list, so it is emptied first and then
  // shows only what the moves add.
  world::drain_changed(w());
  EXPECT_EQ(ascend(0), (collision::CheckedMove{true, {}}));
  EXPECT_EQ(collision::move_checked(w(), b.data(), 4321, 8), collision::CheckedMove{});
  // A height change of 0 succeeds even for an item that does not exist, while the same item with a
  // change of 8 gives the default result.
  EXPECT_EQ(collision::move_checked(w(), b.data(), 4321, 0), (collision::CheckedMove{true, {}}));
  EXPECT_TRUE(w().changed().empty());
  EXPECT_EQ(at(s.table).z, 0);
}

// The second move adds the lowest 32-bit value to the highest, which gives -1 exactly. For the
// carried items, whose heights would pass the top of the range, the test asks only that they are
// still on the map.
TEST_F(Ascend, HostileHeightsGetAnAnswer) {
  s = lay(b, 0);
  EXPECT_TRUE(ascend(kSweepMax).moved);
  EXPECT_EQ(at(s.table).z, kSweepMax);
  EXPECT_TRUE(ascend(kSweepMin).moved);
  EXPECT_EQ(at(s.table).z, -1);
  for (const ItemNumber n : {s.plate, s.cup}) EXPECT_FALSE(b.item(n).off_map);
}

}  // namespace
