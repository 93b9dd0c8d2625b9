/*
 * Checks the collision queries against tiny Worlds whose answers can be worked out by hand from
 * item boxes. declare_shapes gives the shapes their sizes and flags, the Collision fixture holds a
 * World built on them, and Placement and Paths add their scenery on top before a test body runs.
 * Item numbers become record indices through index(), since blocked_at, blocked_span and
 * surface_at take an index as reference while path_clear and point_on_top take the number. The
 * last path test uses seeded random scenes instead and holds path_clear to a step-by-step search.
 */
#include "tqengine/src/world/collision.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/order.hpp"
#include "tqengine/src/world/search.hpp"

namespace {

// The ends of the coordinate range, used to see that far-off points and sums that would leave 32
// bits still get a defined answer.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Shapes of the tiny Worlds below; sizes in 32-unit cells (x, y) and 8-unit
// steps (z).
constexpr std::uint32_t kProbe = 1;       // 1 x 1 x 0: a box of height 1 when placed
// An item's point is its high x and y corner and its bottom, so a table at (100, 100, 2) fills x
// and y 36..100 and z 2..10.
constexpr std::uint32_t kTable = 2;       // 2 x 2 x 1, solid
constexpr std::uint32_t kFloor = 3;       // 4 x 4 x 1, walkable, not solid
constexpr std::uint32_t kSolidFloor = 4;  // 4 x 4 x 1, walkable and solid
constexpr std::uint32_t kBody = 5;        // 1 x 1 x 5, solid (an NPC's body)
constexpr std::uint32_t kWalkableBody = 6;
constexpr std::uint32_t kBeam = 7;       // 4 x 1 x 1, solid
constexpr std::uint32_t kBush = 8;       // 2 x 2 x 2, solid
constexpr std::uint32_t kBit2Floor = 9;  // 4 x 4 x 1, solid, shape flag bit 2
constexpr std::uint32_t kLong = 10;      // 4 x 1 x 1, solid
constexpr std::uint32_t kEgg = 11;       // 2 x 2 x 1, walkable and solid, family 4
constexpr std::uint32_t kWisp = 12;      // 2 x 2 x 1, walkable, counts only when solid
constexpr std::uint32_t kSlab = 13;      // 15 x 15 x 1, walkable and solid
constexpr std::uint32_t kWall = 14;      // 10 x 15 x 1, solid
constexpr std::uint32_t kBlock = 15;     // 3 x 1 x 1, solid
// free_spot_near takes no shape from its caller. Its answers follow this shape's size and solid
// flag, which is why the tests declare it.
constexpr std::uint32_t kFireball = 260;
constexpr std::uint32_t kBeyond = 5000;  // beyond the shape table

constexpr std::uint16_t kWalkable = shapeflag::kSurfaceB;
constexpr std::uint16_t kSolid = shapeflag::kSolid;

// Passing false for solid_fireball leaves the fireball's size as it is and clears only its solid
// flag, so a test can show what that flag alone changes in free_spot_near.
void declare_shapes(support::WorldBuilder& b, bool solid_fireball = true) {
  b.shape(kProbe, {.x_size = 1, .y_size = 1});
  b.shape(kTable, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 1});
  b.shape(kFloor, {.flags = kWalkable, .x_size = 4, .y_size = 4, .z_size = 1});
  b.shape(kSolidFloor, {.flags = kSolid | kWalkable, .x_size = 4, .y_size = 4, .z_size = 1});
  b.shape(kBody, {.flags = kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
  b.shape(kWalkableBody, {.flags = kSolid | kWalkable, .x_size = 1, .y_size = 1, .z_size = 5});
  b.shape(kBeam, {.flags = kSolid, .x_size = 4, .y_size = 1, .z_size = 1});
  b.shape(kBush, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
  b.shape(kBit2Floor,
          {.flags = kSolid | shapeflag::kSurfaceA, .x_size = 4, .y_size = 4, .z_size = 1});
  b.shape(kLong, {.flags = kSolid, .x_size = 4, .y_size = 1, .z_size = 1});
  b.shape(kEgg, {.flags = kSolid | kWalkable, .family = 4, .x_size = 2, .y_size = 2, .z_size = 1});
  // Walkable without the solid flag, so kIgnoredUnlessSolid takes effect: the wisp gives no
  // support, where kFloor, also not solid but without that flag, does.
  b.shape(kWisp, {.flags = static_cast<std::uint16_t>(kWalkable | shapeflag::kIgnoredUnlessSolid),
                  .x_size = 2,
                  .y_size = 2,
                  .z_size = 1});
  b.shape(kSlab, {.flags = kSolid | kWalkable, .x_size = 15, .y_size = 15, .z_size = 1});
  b.shape(kWall, {.flags = kSolid, .x_size = 10, .y_size = 15, .z_size = 1});
  b.shape(kBlock, {.flags = kSolid, .x_size = 3, .y_size = 1, .z_size = 1});
  b.shape(kFireball, {.flags = static_cast<std::uint16_t>(solid_fireball ? kSolid : 0),
                      .x_size = 1,
                      .y_size = 1,
                      .z_size = 1});
}

using support::stored_at;

// GoogleTest builds a new fixture object for each test, so items added by one test are not there
// in the next and record indices start afresh.
class Collision : public ::testing::Test {
 protected:
  // The body runs once b is built and before the constructor of a derived fixture, so the shapes
  // are declared by the time Placement and Paths add items that use them.
  Collision() { declare_shapes(b); }
  const World& w() { return b.world(); }
  const WorldData& data() { return b.data(); }
  // Dereferences the optional unchecked, so n must be the number of an item already in the World.
  std::uint32_t index(ItemNumber n) { return *world::index_of(b.world(), n); }
  // The Placement compared in the tests below reads {blocked, supported}. Without a reference no
  // record is left out and the shape lies unmirrored.
  collision::Placement at(std::uint32_t shape, WorldPoint p,
                          std::optional<std::uint32_t> reference = std::nullopt) {
    return collision::blocked_at(w(), data(), shape, p, reference);
  }
  support::WorldBuilder b;
};

// --- the shape box -----------------------------------------------------------

TEST_F(Collision, ShapeBoxFollowsSizesMirroringAndTheShapeTable) {
  // Unequal x and y sizes make a swap visible. At (1000, 2000, 16) the plain box begins at 1000 -
  // 4*32 = 872 and 2000 - 2*32 = 1936 and ends at z 16 + 3*8 = 40. Mirrored, the sides trade
  // places and it begins at 936 and 1872.
  b.shape(20, {.x_size = 4, .y_size = 2, .z_size = 3});
  const ItemNumber mirrored = b.add(stored_at(20, 0, 0, 0, itemflag::kMirrored));
  const ItemNumber plain = b.add(stored_at(20, 0, 0, 0));
  // Mirrored, but of another shape than the one asked about. Mirroring is taken over only from a
  // reference of the same shape, so this one must leave the box plain.
  const ItemNumber other_mirrored = b.add(stored_at(kLong, 0, 0, 0, itemflag::kMirrored));
  const WorldPoint p{1000, 2000, 16};
  struct Case {
    const char* what;
    std::uint32_t shape;
    std::optional<std::uint32_t> reference;
    WorldBox box;
  };
  const Case cases[] = {
      {"plain", 20, std::nullopt, {872, 1936, 16, 1000, 2000, 40}},
      {"mirrored reference", 20, index(mirrored), {936, 1872, 16, 1000, 2000, 40}},
      {"unmirrored reference", 20, index(plain), {872, 1936, 16, 1000, 2000, 40}},
      {"mirrored reference of another shape",
       20,
       index(other_mirrored),
       {872, 1936, 16, 1000, 2000, 40}},
      {"reference past the records", 20, 100000, {872, 1936, 16, 1000, 2000, 40}},
      {"no height", kProbe, std::nullopt, {968, 1968, 16, 1000, 2000, 17}},
      {"beyond the table", kBeyond, std::nullopt, {1000, 2000, 16, 1000, 2000, 17}},
  };
  // A shape beyond the table gets no footprint, yet still a height of 1, like a shape whose z_size
  // is 0. The box is then 1000..1000 by 2000..2000 and z 16..17.
  for (const Case& c : cases) {
    EXPECT_EQ(collision::shape_box(w(), data(), c.shape, p, c.reference), c.box) << c.what;
  }
}

// --- blocked_at --------------------------------------------------------------

// One tiny World with everything the placement tests look at, each in its
// own place: a solid table (x 36..100, top 10), a walkable floor that is not
// solid (x 200..328, top 8), two bodies (top 40), an egg and a wisp.
class Placement : public Collision {
 protected:
  Placement() {
    table = b.add(kTable, 100, 100, 2);
    floor = b.add(kFloor, 328, 328, 0);
    b.npc(5, kBody, 500, 100, 0);
    b.npc(6, kWalkableBody, 600, 100, 0);
    b.add(kEgg, 800, 100, 0);
    b.add(kWisp, 900, 100, 0);
  }
  ItemNumber table = 0;
  ItemNumber floor = 0;
};

// The probe is 32 wide and 1 high. At x 37 it covers 5..37 and enters the table (from x 36) by one
// unit, so it is blocked; at x 36 it only touches. Support needs the top exactly at the probe's z
// and footprints that overlap, so sharing the north edge on the top's level gives none. A solid
// item supports without being walkable, but an NPC's body must be walkable to do so.
TEST_F(Placement, BlocksAndSupportsByStrictRelations) {
  struct Case {
    const char* what;
    WorldPoint p;
    collision::Placement expected;
  };
  const Case cases[] = {
      {"on the table's top", {90, 90, 10}, {false, true}},
      {"one below the table's top", {90, 90, 9}, {true, false}},
      {"above the table", {90, 90, 11}, {false, false}},
      {"touching the table's underside", {90, 90, 1}, {false, false}},
      {"touching the table's west edge", {36, 90, 9}, {false, false}},
      {"one unit into the table's west edge", {37, 90, 9}, {true, false}},
      {"touching the table's east edge", {132, 90, 9}, {false, false}},
      {"touching the table's north edge, on its top", {90, 36, 10}, {false, false}},
      {"on the walkable floor", {300, 300, 8}, {false, true}},
      {"inside the walkable floor", {300, 300, 4}, {false, false}},
      {"on a body", {500, 100, 40}, {false, false}},
      {"inside a body", {500, 100, 20}, {true, false}},
      {"on a walkable body", {600, 100, 40}, {false, true}},
      {"inside an egg", {800, 100, 2}, {false, false}},
      {"on a walkable wisp that is not solid", {900, 100, 8}, {false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(at(kProbe, c.p), c.expected) << c.what;
}

// An item tested at its own place would meet its own record. Naming it as the reference leaves it
// out, and the table, which has nothing beneath it, is then neither blocked nor supported.
TEST_F(Placement, ReferenceRecordIsNotItsOwnObstacle) {
  EXPECT_EQ(at(kTable, {100, 100, 2}), (collision::Placement{true, false}));
  EXPECT_EQ(at(kTable, {100, 100, 2}, index(table)), (collision::Placement{false, false}));
}

// An index past the records must neither be looked up nor change the answer. The second point is
// the table's own place, where the table still blocks because no record is left out.
TEST_F(Placement, ReferencePastTheRecordsCountsAsNone) {
  const std::uint32_t past = static_cast<std::uint32_t>(w().items().size()) + 7;
  for (const WorldPoint p : {WorldPoint{90, 90, 10}, WorldPoint{100, 100, 2}}) {
    EXPECT_EQ(at(kTable, p, past), at(kTable, p));
    EXPECT_EQ(at(kTable, p, std::numeric_limits<std::uint32_t>::max()), at(kTable, p));
  }
}

TEST_F(Collision, MirroredReferenceOfTheSameShapeTurnsTheFootprint) {
  // A long shape reaches 128 units west unmirrored, 128 north mirrored.
  b.add(kTable, 1000, 900, 0);  // north of the point only
  // Where these two lie does not matter; they only lend their mirroring. At p the plain long shape
  // covers y 968..1000 and misses the table (y 836..900), while the turned one covers y 872..1000
  // and meets it.
  const ItemNumber turned = b.add(stored_at(kLong, 3000, 3000, 0, itemflag::kMirrored));
  const ItemNumber straight = b.add(stored_at(kLong, 3500, 3000, 0));
  const WorldPoint p{1000, 1000, 0};
  EXPECT_FALSE(at(kLong, p).blocked);
  EXPECT_TRUE(at(kLong, p, index(turned)).blocked);
  EXPECT_FALSE(at(kLong, p, index(straight)).blocked);
  EXPECT_FALSE(at(kBlock, p, index(turned)).blocked);
}

// Resting needs both halves of the answer: not blocked and supported. At 9 the cup is one unit
// inside the table, at 11 it hangs one above the top, and only 10 passes.
TEST_F(Placement, CanRestOnTheTableButNotInIt) {
  const ItemNumber cup = b.add(kProbe, 2000, 2000, 0);
  EXPECT_TRUE(collision::can_rest_at(w(), data(), index(cup), {90, 90, 10}));
  EXPECT_FALSE(collision::can_rest_at(w(), data(), index(cup), {90, 90, 9}));
  EXPECT_FALSE(collision::can_rest_at(w(), data(), index(cup), {90, 90, 11}));
}

// --- blocked_span ------------------------------------------------------------

TEST_F(Collision, SpanMeetsBeamThatRestingPlacesMiss) {
  // The probe at (150, 90) covers x 118..150 and y 58..90, inside the beam's x 72..200 and
  // crossing its y 68..100, so the heights alone decide the cases below.
  const ItemNumber beam = b.add(kBeam, 200, 100, 20);  // z 20..28
  const auto span = [&](std::int32_t z, std::int32_t z2, std::vector<std::uint32_t> ignore = {}) {
    return collision::blocked_span(w(), data(), kProbe, {150, 90, z}, z2, 0xFFFFFFFFu, ignore);
  };
  // The whole height between the two places is tested, not just its ends: 40..41 and 0..1 both
  // miss the beam at 20..28, but the way between them does not. Going up or down gives the same
  // blocker.
  EXPECT_EQ(span(40, 0), index(beam));
  EXPECT_EQ(span(0, 40), index(beam));
  EXPECT_EQ(span(40, 40), std::nullopt);
  EXPECT_EQ(span(0, 0), std::nullopt);
  EXPECT_EQ(span(28, 28), std::nullopt);  // resting on the beam's top
  EXPECT_EQ(span(19, 19), std::nullopt);  // the box 19..20 touches its underside
  // A listed record is passed over just as the reference is; with the beam ignored, nothing else
  // is left to meet.
  EXPECT_EQ(span(40, 0, {index(beam)}), std::nullopt);
  EXPECT_EQ(collision::blocked_span(w(), data(), kBeam, {200, 100, 20}, 20, index(beam), {}),
            std::nullopt);
}

// Both items overlap the slab being tested, so either could be named. The walk goes through the
// cells by column, 256 units wide, and reaches the west slab in column 0 before the table in
// column 1, although the table was added first. Callers that use the returned index depend on this
// order.
TEST_F(Collision, SpanTakesTheFirstBlockerOfTheWalk) {
  const ItemNumber east = b.add(kTable, 400, 100, 0);  // column 1
  const ItemNumber west = b.add(kSlab, 260, 480, 0);   // columns 0 and 1, filed later
  const auto first = collision::blocked_span(w(), data(), kSlab, {400, 400, 0}, 0, 0xFFFFFFFFu, {});
  EXPECT_EQ(first, index(west));
  EXPECT_NE(first, index(east));
}

// --- surface_at --------------------------------------------------------------

TEST_F(Collision, SurfaceKindsAreAdmittedOrForbiddenByTheFlags) {
  b.add(kSolidFloor, 200, 200, 0);  // walkable and solid, top 8
  b.add(kBit2Floor, 600, 200, 0);   // bit 2 and solid, top 8
  b.add(kFloor, 1000, 200, 0);      // walkable, not solid
  b.add(kTable, 1400, 200, 0);      // solid, neither kind
  struct Case {
    std::int32_t x;
    std::uint8_t flags;
    bool ok;
  };
  const Case cases[] = {
      {150, 0x01, true},  {150, 0x02, false}, {150, 0x03, true},   {150, 0x00, false},
      {550, 0x02, true},  {550, 0x01, false}, {550, 0x03, true},   {550, 0x09, false},
      {950, 0x01, false}, {950, 0x03, false}, {1350, 0x03, false}, {1350, 0x00, false},
  };
  for (const Case& c : cases) {
    const auto s = collision::surface_at(w(), data(), kProbe, {c.x, 150, 8}, c.flags, {});
    EXPECT_EQ(s.ok, c.ok) << "x " << c.x << " flags " << int{c.flags};
    if (c.ok) {
      EXPECT_EQ(s.drop, 0);
    }
  }
}

// One unit of a forbidden top under the footprint is enough to refuse the place. At x 200 the
// probe covers 168..200 and only touches the bit 2 floor; at 201 it stands on both tops and fails.
TEST_F(Collision, ForbiddenSurfaceBeatsSupportUnderTheSameFootprint) {
  b.add(kSolidFloor, 200, 200, 0);
  b.add(kBit2Floor, 328, 200, 0);  // x 200..328, sharing only an edge
  EXPECT_TRUE(collision::surface_at(w(), data(), kProbe, {200, 150, 8}, 0x09, {}).ok);
  EXPECT_FALSE(collision::surface_at(w(), data(), kProbe, {201, 150, 8}, 0x09, {}).ok);
  // A forbidden surface below the depth does not count.
  b.add(kBit2Floor, 200, 600, 0);
  // This floor's top is 16 and the forbidden one's 8. From z 16, flags 0x01 look at tops of
  // exactly 16, but 0x09 also reaches down to 8 and finds the forbidden floor, covered though it
  // is.
  b.add(kSolidFloor, 200, 600, 8);
  EXPECT_TRUE(collision::surface_at(w(), data(), kProbe, {150, 550, 16}, 0x01, {}).ok);
  EXPECT_FALSE(collision::surface_at(w(), data(), kProbe, {150, 550, 16}, 0x09, {}).ok);
}

// Flag 0x08 adds the depth. From z 17 the top at 8 is 9 below and counts, from 18 it is 10 below
// and does not, and without the flag only a top at z itself does. When the second floor brings a
// top at 12, the drop becomes 17 - 12 = 5.
TEST_F(Collision, DepthReachesNineUnitsDownAndTheHighestSupportWins) {
  b.add(kSolidFloor, 200, 200, 0);  // top 8
  const auto drop = [&](std::int32_t z, std::uint8_t flags) {
    return collision::surface_at(w(), data(), kProbe, {150, 150, z}, flags, {});
  };
  EXPECT_EQ(drop(17, 0x09), (collision::Surface{true, 9}));
  EXPECT_FALSE(drop(18, 0x09).ok);
  EXPECT_FALSE(drop(17, 0x01).ok);
  EXPECT_FALSE(drop(7, 0x09).ok);   // the top above z is no surface
  b.add(kSolidFloor, 200, 200, 4);  // top 12, under the same footprint
  EXPECT_EQ(drop(17, 0x09), (collision::Surface{true, 5}));
}

// The reference cannot be its own surface, and the egg gives none although it is walkable and
// solid. A mirrored reference also turns the footprint in which surfaces are looked for.
TEST_F(Collision, SurfaceIgnoresReferenceEggsAndMirrorsWithTheReference) {
  const ItemNumber floor = b.add(kSolidFloor, 200, 200, 0);
  b.add(stored_at(kEgg, 600, 200, 0));
  EXPECT_FALSE(collision::surface_at(w(), data(), kProbe, {150, 150, 8}, 1, index(floor)).ok);
  EXPECT_FALSE(collision::surface_at(w(), data(), kProbe, {550, 150, 8}, 1, {}).ok);
  // Unmirrored, a long shape at (400, 700) covers y 668..700 and misses the
  // floor (y 472..600); turned, it reaches 128 units north onto it.
  b.add(kSolidFloor, 400, 600, 0);
  const ItemNumber turned = b.add(stored_at(kLong, 3000, 3000, 0, itemflag::kMirrored));
  EXPECT_FALSE(collision::surface_at(w(), data(), kLong, {400, 700, 8}, 1, {}).ok);
  EXPECT_TRUE(collision::surface_at(w(), data(), kLong, {400, 700, 8}, 1, index(turned)).ok);
}

// --- path_clear --------------------------------------------------------------

// A walkable solid ground of 15 x 15 tiles of 128 units, top 8, and a solid
// walker of 64 x 64 x 8 standing on it.
class Paths : public Collision {
 protected:
  // The tiles meet edge to edge over x and y 0..1920. The walker's bottom at 8 touches their tops,
  // and since touching is not overlapping, the ground carries it without blocking it.
  Paths() {
    for (std::int32_t x = 128; x <= 15 * 128; x += 128) {
      for (std::int32_t y = 128; y <= 15 * 128; y += 128) b.add(kSolidFloor, x, y, 0);
    }
    walker = b.add(kTable, 300, 300, 8);
  }
  // The walker's record stays where it lies: path_clear reads the box's size from it and sets that
  // box at from, so the tests can start paths anywhere. The value is the point where the walker
  // ends, which may be lower than to.
  std::optional<WorldPoint> path(WorldPoint from, WorldPoint to) {
    return collision::path_clear(w(), data(), walker, from, to);
  }
  ItemNumber walker = 0;
};

TEST_F(Paths, OpenGroundIsClearToTheEnd) {
  EXPECT_EQ(path({300, 300, 8}, {900, 700, 8}), (WorldPoint{900, 700, 8}));
  EXPECT_EQ(path({300, 300, 8}, {300, 300, 8}), (WorldPoint{300, 300, 8}));
  EXPECT_EQ(path({300, 300, 8}, {301, 300, 8}), (WorldPoint{301, 300, 8}));
  EXPECT_EQ(collision::path_clear(w(), data(), 999, {300, 300, 8}, {900, 700, 8}), std::nullopt);
}

// The walker's box reaches 64 north of its point. At y 380 it covers 316..380 and cuts into the
// block's 368..400, while at 368 and 464 it shares only an edge. The last path passes above the
// block but ends at 18, and the ground at 8 is 10 below, one more than the depth reaches.
TEST_F(Paths, SolidInTheWayBlocksAndEdgeContactDoesNot) {
  b.add(kBlock, 600, 400, 8);  // x 504..600, y 368..400, z 8..16
  EXPECT_EQ(path({300, 380, 8}, {900, 380, 8}), std::nullopt);
  EXPECT_EQ(path({300, 368, 8}, {900, 368, 8}), (WorldPoint{900, 368, 8}));   // along its edge
  EXPECT_EQ(path({300, 464, 8}, {900, 464, 8}), (WorldPoint{900, 464, 8}));   // y 400..464
  EXPECT_EQ(path({300, 380, 16}, {900, 380, 8}), (WorldPoint{900, 380, 8}));  // over its top
  EXPECT_EQ(path({300, 380, 18}, {900, 380, 18}), std::nullopt);  // nothing 9 below the end
}

// What the walker overlaps at the start is ignored for the whole path, or it could not step out of
// the bush. From x 200 its box is 136..200, clear of the bush at 246..310, so the same bush then
// blocks.
TEST_F(Paths, StartingInsideABushDoesNotBlockTheWayOut) {
  b.add(kBush, 310, 310, 8);  // the walker at 300, 300 stands inside it
  EXPECT_EQ(path({300, 300, 8}, {800, 300, 8}), (WorldPoint{800, 300, 8}));
  EXPECT_EQ(path({200, 300, 8}, {800, 300, 8}), std::nullopt);  // met on the way
}

// The walker ends on the highest admitted top within 9 units: from 17 it drops 9 to the ground,
// from 21 it drops 5 to the raised floor at 16.
TEST_F(Paths, LandsOnTheSurfaceBelowUnlessSomethingIsInTheWay) {
  b.add(kSolidFloor, 1800, 1800, 8);  // top 16 over x 1672..1800
  EXPECT_EQ(path({300, 300, 17}, {900, 900, 17}), (WorldPoint{900, 900, 8}));
  EXPECT_EQ(path({1700, 1700, 21}, {1750, 1750, 21}), (WorldPoint{1750, 1750, 16}));
  // A solid top at the end's height is no admitted surface, but it keeps
  // the walker from landing lower.
  b.add(kTable, 1300, 1300, 9);  // z 9..17
  // The ground 9 below is found, but at z 8..16 the walker would overlap the table at 9..17, so it
  // stays at 17 and the path still counts as clear.
  EXPECT_EQ(path({1500, 1500, 17}, {1290, 1290, 17}), (WorldPoint{1290, 1290, 17}));
}

// Differences such as kMax - kMin do not fit in 32 bits, so the distance must be taken in a wider
// type. The last path is 65537 long, one unit more than the path walked in the next test.
TEST_F(Paths, FarAndHostilePointsAreNotClear) {
  EXPECT_EQ(path({300, 300, 8}, {kMax, kMin, 8}), std::nullopt);
  EXPECT_EQ(path({kMin, kMin, kMin}, {kMax, kMax, kMax}), std::nullopt);
  EXPECT_EQ(path({300, 300, 8}, {300 + 65537, 300, 8}), std::nullopt);
}

// Only the end has a floor, which shows that the steps between need no ground, just a free way.
// The table added later fills z 4..12 and y 246..310 and so cuts the probe's way at z 8, y
// 268..300.
TEST_F(Collision, PathAcrossTheWholeMapIsStillWalked) {
  b.add(kSolidFloor, 65536 + 128, 300, 0);
  const ItemNumber walker = b.add(kProbe, 100, 300, 8);
  EXPECT_EQ(collision::path_clear(w(), data(), walker, {100, 300, 8}, {100 + 65536, 300, 8}),
            (WorldPoint{100 + 65536, 300, 8}));
  b.add(kTable, 30000, 310, 4);
  EXPECT_EQ(collision::path_clear(w(), data(), walker, {100, 300, 8}, {100 + 65536, 300, 8}),
            std::nullopt);
}

// Near the low end of the range the first boxes of the path wrap, as item
// boxes there do; such paths are tested step by step.
TEST_F(Collision, PathAtTheLowEndOfTheRangeIsWalkedStepByStep) {
  b.add(kSolidFloor, kMin + 300, 300, 0);  // x from kMin + 172
  const ItemNumber walker = b.add(kTable, kMin + 10, 300, 8);
  const WorldPoint from{kMin + 10, 300, 8}, to{kMin + 250, 300, 8};
  EXPECT_EQ(collision::path_clear(w(), data(), walker, from, to), to);
  b.add(kTable, kMin + 100, 300, 8);  // x from kMin + 36
  EXPECT_EQ(collision::path_clear(w(), data(), walker, from, to), std::nullopt);
}

// The path is judged a stretch at a time; it must answer as testing every
// step with blocked_span does.
TEST(CollisionPaths, StretchesAnswerAsEveryStepDoes) {
  // A fixed seed gives the same scenes on every run, so the round and trial printed on failure are
  // enough to find the case again.
  std::mt19937 rng(1616);
  int clear = 0, blocked_paths = 0;
  for (int round = 0; round < 40; ++round) {
    support::WorldBuilder b;
    declare_shapes(b);
    // The points lie in 1600..1999, so the walker's box overlaps this ground at both ends. The end
    // then has a surface at 8, and a refused path can only come from an obstacle.
    b.add(kSlab, 2000, 2000, 0);  // ground: top 8 under x, y 1520..2000
    for (int i = 0; i < 25; ++i) {
      const auto x = static_cast<std::int32_t>(1500 + rng() % 560);
      const auto y = static_cast<std::int32_t>(1500 + rng() % 560);
      // Bottoms of 0, 8 or 16 put an item under the walker's z 8..16, level with it or over it.
      // Only the level ones block; the others touch it from below or above.
      b.add(rng() % 2 ? kTable : kBlock, x, y, static_cast<std::int32_t>(rng() % 3) * 8);
    }
    const auto flags = static_cast<std::uint16_t>(rng() % 2 ? itemflag::kMirrored : 0);
    const ItemNumber walker = b.add(stored_at(kLong, 1700, 1700, 8, flags));
    const World& w = b.world();
    const std::uint32_t own = *world::index_of(w, walker);
    for (int trial = 0; trial < 25; ++trial) {
      const WorldPoint from{static_cast<std::int32_t>(1600 + rng() % 400),
                            static_cast<std::int32_t>(1600 + rng() % 400), 8};
      const WorldPoint to{static_cast<std::int32_t>(1600 + rng() % 400),
                          static_cast<std::int32_t>(1600 + rng() % 400), 8};
      // The box is taken from the record's own extents, which already include mirroring. A
      // mirrored walker at (1700, 1700) has x0 1668 and y0 1572, so from (1650, 1800) it covers x
      // 1618..1650 and y 1672..1800.
      const Item& r = w.item(own);
      const WorldBox start{
          from.x - (r.stored.x - r.x0), from.y - (r.stored.y - r.y0), from.z, from.x, from.y,
          from.z + (r.z1 - r.stored.z)};
      // The same list path_clear must work from: the records the walker overlaps at the start. It
      // is collected once and handed to every step, since an item left on the way out does not
      // begin to block again.
      const auto ignore = search::CellQuery(w, {start.x0, start.x1, start.y0, start.y1},
                                            [&](std::uint32_t i, const Item& it) {
                                              return collision::overlaps_box(i, it, start, own);
                                            })
                              .collect();
      const std::int64_t n = collision::path_steps(from, to);
      bool blocked = false;
      // Counting from 1 leaves out the start itself. When from equals to there may be no step to
      // test, and the path is then clear.
      for (std::int64_t i = 1; i <= n && !blocked; ++i) {
        blocked = collision::path_step_blocked(w, b.data(), own, from, to, n, i, ignore);
      }
      const auto end = collision::path_clear(w, b.data(), walker, from, to);
      EXPECT_EQ(end.has_value(), !blocked) << "round " << round << " trial " << trial;
      ++(blocked ? blocked_paths : clear);
    }
  }
  // Agreement would mean little if nearly all 1000 trials went one way, so both outcomes must be
  // common. Changing the seed or the crowding can upset these counts without any fault in the path
  // code.
  EXPECT_GT(clear, 100);
  EXPECT_GT(blocked_paths, 100);
}

// --- point_on_top ------------------------------------------------------------

TEST_F(Collision, PointOnTopClampsEachAxisIntoTheFootprint) {
  const ItemNumber table = b.add(kTable, 100, 100, 2);  // x, y 36..100, top 10
  const auto top = [&](std::int32_t sx, std::int32_t sy) {
    return collision::point_on_top(w(), table, sx, sy);
  };
  EXPECT_EQ(top(0, 10), (WorldPoint{80, 80, 10}));
  EXPECT_EQ(top(8, 10), (WorldPoint{96, 64, 10}));
  EXPECT_EQ(top(100, 10), (WorldPoint{100, 36, 10}));
  EXPECT_EQ(top(-100, -200), (WorldPoint{36, 36, 10}));
  EXPECT_EQ(top(kMax, kMax), (WorldPoint{100, 100, 10}));
  EXPECT_EQ(top(kMin, kMin), (WorldPoint{36, 36, 10}));
  EXPECT_EQ(collision::point_on_top(w(), 999, 0, 0), std::nullopt);
}

// --- free_spot_near ----------------------------------------------------------

TEST_F(Collision, FreeSpotIsTheFirstOfTheGridInRowOrder) {
  const std::int32_t x = 5000, y = 5000;
  EXPECT_EQ(collision::free_spot_near(w(), data(), x, y, 0), (collision::Spot{x - 100, y - 100}));
  b.add(kBlock, x - 60, y - 110, 0);  // covers the first three spots of row 0
  EXPECT_EQ(collision::free_spot_near(w(), data(), x, y, 0), (collision::Spot{x - 25, y - 100}));
  EXPECT_EQ(collision::free_spot_near(w(), data(), x, y, 8), (collision::Spot{x - 100, y - 100}));
}

TEST_F(Collision, FreeSpotNeverTriesOffsetsOfPlusOneHundred) {
  const std::int32_t x = 5000, y = 5000;
  // Blocks every spot from -100 to +75 along x; one at +100 would be free.
  b.add(kWall, x + 60, y + 200, 0);
  EXPECT_EQ(collision::free_spot_near(w(), data(), x, y, 0), std::nullopt);
  EXPECT_FALSE(collision::blocked_at(w(), data(), kFireball, {x + 100, y, 0}, {}).blocked);
}

TEST(CollisionFreeSpot, ShapeThatIsNotSolidTakesTheFirstSpot) {
  support::WorldBuilder b;
  declare_shapes(b, false);
  // The slab fills 4720..5200 and z 0..8, so it lies under every spot of the grid. The first is
  // taken all the same, because a shape that is not solid is not blocked by what it overlaps.
  b.add(kSlab, 5200, 5200, 0);
  EXPECT_EQ(collision::free_spot_near(b.world(), b.data(), 5000, 5000, 0),
            (collision::Spot{4900, 4900}));
}

}  // namespace
