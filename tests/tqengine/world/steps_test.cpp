/*
 * Runs actors through the step functions of the collision code and compares each end point, or the
 * lack of one, with a value worked out by hand from box edges. An item's x, y and z are the
 * south-east corner of its box at the bottom, so a walker at (200, 200) covers 168 to 200 on both
 * axes, and boxes that merely touch do not block. Most tests lay out a few items in a small World,
 * then ask for a step from a position they pass in. The animation tests share one table, built as
 * bytes and parsed once, and the last group adds up whole animations from where the imp's own
 * record stands.
 */
#include "tqengine/src/world/steps.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "tests/support/anim_writer.hpp"
#include "tests/support/world_builder.hpp"

namespace {

// Shapes; sizes in 32-unit cells (x, y) and 8-unit steps (z).
constexpr std::uint32_t kWalker = 1;      // 1 x 1 x 5, solid: an actor 40 high
constexpr std::uint32_t kImp = 2;         // 1 x 1 x 1, solid: an actor 8 high
constexpr std::uint32_t kFloor = 3;       // 16 x 16 x 0, walkable and solid
constexpr std::uint32_t kStair = 4;       // 2 x 2 x 1, walkable and solid
constexpr std::uint32_t kTable = 5;       // 2 x 2 x 1, solid
constexpr std::uint32_t kPlainFloor = 6;  // 16 x 16 x 0, solid, not walkable
constexpr std::uint32_t kBush = 7;        // 2 x 2 x 2, solid
constexpr std::uint32_t kTallBush = 8;    // 2 x 2 x 3, solid
constexpr std::uint32_t kWalkableBody = 9;

// Being solid is enough for an item to hold up an ordinary actor. The walkable flag decides for
// the Avatar once classic_climbing is set.
constexpr std::uint16_t kWalkable = shapeflag::kSurfaceB;
constexpr std::uint16_t kSolid = shapeflag::kSolid;

// The two floors leave out z_size and so have no height: a body at the floor's own z stands on it
// without overlapping it.
void declare_shapes(support::WorldBuilder& b) {
  b.shape(kWalker, {.flags = kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
  b.shape(kImp, {.flags = kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kFloor, {.flags = kSolid | kWalkable, .x_size = 16, .y_size = 16});
  b.shape(kStair, {.flags = kSolid | kWalkable, .x_size = 2, .y_size = 2, .z_size = 1});
  b.shape(kTable, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 1});
  b.shape(kPlainFloor, {.flags = kSolid, .x_size = 16, .y_size = 16});
  b.shape(kBush, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 2});
  b.shape(kTallBush, {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 3});
  b.shape(kWalkableBody, {.flags = kSolid | kWalkable, .x_size = 1, .y_size = 1, .z_size = 5});
}

// Actions of the animation table, the same for both actor shapes.
constexpr std::uint32_t kWalk = 0;          // two frames advancing 2 each
constexpr std::uint32_t kClimb = 1;         // one climbing frame advancing 2
constexpr std::uint32_t kClimbInPlace = 2;  // one climbing frame advancing 0
constexpr std::uint32_t kHop = 3;           // advance 4, up 8
constexpr std::uint32_t kRise = 4;          // up 16
constexpr std::uint32_t kSink = 5;          // down 20
constexpr std::uint32_t kStill = 6;         // no frames

// The frame bytes take the flags as one byte, so the cast keeps the low eight bits and works only
// for a flag that lies in them.
constexpr std::uint8_t kClimbingBit = static_cast<std::uint8_t>(anim::kClimbingFlag);

// Lays the same frames out eight times, direction after direction, so an action behaves alike
// whichever way the actor faces and only the direction passed to the step decides where it goes.
support::ActionSpec every_direction(std::vector<support::FrameBytes> frames) {
  support::ActionSpec spec;
  for (int d = 0; d < 8; ++d) spec.frames.insert(spec.frames.end(), frames.begin(), frames.end());
  return spec;
}

// Goes through bytes and the real parser instead of filling an AnimTable by hand, so the tests
// read frames as the parser delivers them. In the frame_bytes calls the third value is the change
// in height and the fifth the advance; kHop has 8 and 4.
AnimTable steps_table() {
  using support::frame_bytes;
  support::AnimWriter writer;
  // Both shapes get the same actions because frame() reads the walker's entries, while the
  // anim_end tests move the imp and look up its own.
  for (const std::uint32_t shape : {kWalker, kImp}) {
    writer
        .action(shape, kWalk,
                every_direction({frame_bytes(1, 0, 0, 0, 2), frame_bytes(2, 0, 0, 0, 2)}))
        .action(shape, kClimb, every_direction({frame_bytes(3, 0, 0, 0, 2, kClimbingBit)}))
        .action(shape, kClimbInPlace, every_direction({frame_bytes(4, 0, 0, 0, 0, kClimbingBit)}))
        .action(shape, kHop, every_direction({frame_bytes(5, 0, 8, 0, 4)}))
        .action(shape, kRise, every_direction({frame_bytes(6, 0, 16, 0, 0)}))
        .action(shape, kSink, every_direction({frame_bytes(7, 0, -20, 0, 0)}))
        .action(shape, kStill, every_direction({}));
  }
  const Bytes bytes = writer.build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

// The static table is built on first use and lives until the program ends, so the references that
// frame() hands out stay valid across tests.
const AnimTable& table() {
  static const AnimTable t = steps_table();
  return t;
}

// Gives the first frame of an action, facing east unless told otherwise. The result of the lookup
// is dereferenced unchecked, so ask only for a direction below 8 and an action that has a frame,
// which rules out kStill.
const AnimFrame& frame(std::uint32_t action, std::uint32_t direction = 2) {
  return *anim::frame_at(table(), kWalker, action, direction, 0);
}

// An item of a tiny World: where it lies, and whether it is an actor.
struct Placed {
  std::uint32_t shape;
  std::int32_t x, y, z;
  bool actor = false;
};

// The walker stands at (200, 200) with its box reaching 32 west and north;
// a 2 x 2 item at (264, 232) lies just east of it, where an 8-unit step east
// takes it, without touching where it stands.
constexpr std::int32_t kX = 200, kY = 200;
constexpr std::int32_t kEastX = 264, kEastY = 232;
const Placed kFloorHere{kFloor, 512, 512, 0};

// Declares the shapes before any item is placed. Actors placed from a list are numbered from 20 up
// in list order, which leaves the low numbers 5, 6 and 7 free for the actors that the tests add
// themselves.
class Steps : public ::testing::Test {
 protected:
  Steps() { declare_shapes(b); }
  void place(const std::vector<Placed>& items) {
    ItemNumber slot = 20;
    for (const Placed& p : items) {
      if (p.actor) {
        b.npc(slot++, p.shape, p.x, p.y, p.z);
      } else {
        b.add(p.shape, p.x, p.y, p.z);
      }
    }
  }
  const World& w() { return b.world(); }
  support::WorldBuilder b;
};

// --- step_target ---------------------------------------------------------------

TEST(StepTarget, ClimbsFallsAndStepsOverLowObstructions) {
  constexpr std::int32_t kFar = collision::kNoFallLimit;
  // One step of the walker along x. An empty end_z means that no step is possible; otherwise it is
  // the height the walker ends at, since x and y follow from dx.
  struct Case {
    const char* what;
    std::vector<Placed> items;
    std::int32_t z;   // the walker's height
    std::int32_t dx;  // east
    std::int32_t fall;
    std::optional<std::int32_t> end_z;
  };
  // Each ledge covers x 136 to 200, right under the walker, with its top at 8, 9 or 20. Steps off
  // a ledge use dx 32, the walker's full width: its box then starts at x 200 and no longer rests
  // on the ledge at all.
  const Placed ledge8{kStair, kX, kEastY, 0}, ledge9{kStair, kX, kEastY, 1};
  const Placed ledge20{kStair, kX, kEastY, 12};
  // The climbing limit here is 8. A stair with its top at 9 is therefore too high, while a table
  // from -4 to 4 is passed. Passing it needs room for the body raised by the limit: 40 high, it
  // then spans 8 to 48, so a beam at 44 stops it and one at 48 does not. Without the table the
  // body stays at 0 to 40 and the beam at 44 does not matter.
  const Case cases[] = {
      {"a level floor", {kFloorHere}, 0, 8, 8, 0},
      {"a walkable stair 8 up", {kFloorHere, {kStair, kEastX, kEastY, 0}}, 0, 8, 8, 8},
      {"a walkable stair 9 up", {kFloorHere, {kStair, kEastX, kEastY, 1}}, 0, 8, 8, std::nullopt},
      {"a solid table 4 up, passed at floor height",
       {kFloorHere, {kTable, kEastX, kEastY, -4}},
       0,
       8,
       8,
       0},
      {"a solid table 4 up under a beam above the climbing limit",
       {kFloorHere, {kTable, kEastX, kEastY, -4}, {kTable, kEastX, kEastY, 44}},
       0,
       8,
       8,
       std::nullopt},
      {"a solid table 4 up under a beam clear of the body",
       {kFloorHere, {kTable, kEastX, kEastY, -4}, {kTable, kEastX, kEastY, 48}},
       0,
       8,
       8,
       0},
      {"a beam above the climbing limit alone",
       {kFloorHere, {kTable, kEastX, kEastY, 44}},
       0,
       8,
       8,
       0},
      {"a solid table 16 up", {kFloorHere, {kTable, kEastX, kEastY, 8}}, 0, 8, 8, std::nullopt},
      {"off a ledge 8 high, fall 8", {kFloorHere, ledge8}, 8, 32, 8, 0},
      {"off a ledge 9 high, fall 8", {kFloorHere, ledge9}, 9, 32, 8, std::nullopt},
      {"off a ledge 9 high, no fall limit", {kFloorHere, ledge9}, 9, 32, kFar, 0},
      {"off a ledge 20 high past a solid beam",
       {kFloorHere, ledge20, {kTable, kEastX, kEastY, 24}},
       20,
       32,
       kFar,
       std::nullopt},
      {"nothing under the destination", {}, 0, 8, 8, std::nullopt},
      {"out of a bush it stands in", {kFloorHere, {kBush, 216, kEastY, 0}}, 0, 8, 8, 0},
      {"into a bush", {kFloorHere, {kBush, kEastX, kEastY, 0}}, 0, 8, 8, std::nullopt},
      {"into an actor", {kFloorHere, {kWalker, 232, kY, 0, true}}, 0, 8, 8, std::nullopt},
      {"onto a walkable actor 8 up", {kFloorHere, {kWalkableBody, 232, kY, -32, true}}, 0, 8, 8, 8},
  };
  for (const Case& c : cases) {
    // Every case gets its own World, so the obstacles of one case cannot block or support the
    // walker in the next.
    support::WorldBuilder b;
    declare_shapes(b);
    const ItemNumber walker = b.npc(5, kWalker, 5000, 5000, 0);  // tested at (kX, kY, c.z)
    for (const Placed& p : c.items) {
      if (p.actor) {
        b.npc(6, p.shape, p.x, p.y, p.z);
      } else {
        b.add(p.shape, p.x, p.y, p.z);
      }
    }
    // The start is passed in and need not match the actor's record. The record still has to exist,
    // as it tells which item is moving.
    const auto end = collision::step_target(b.world(), walker, {kX, kY, c.z}, c.dx, 0, true,
                                            collision::kClimb, c.fall);
    const std::optional<WorldPoint> expected =
        c.end_z ? std::optional<WorldPoint>{{kX + c.dx, kY, *c.end_z}} : std::nullopt;
    EXPECT_EQ(end, expected) << c.what;
  }
}

// The other walker covers x 200 to 232, so an 8-unit step east runs 8 units into it. The same step
// succeeds or fails by the actors argument alone.
TEST_F(Steps, ActorsCountOnlyWhenAsked) {
  place({kFloorHere, {kWalker, 232, kY, 0, true}});
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 0);
  EXPECT_EQ(collision::step_target(w(), walker, {kX, kY, 0}, 8, 0, false, 8, 8),
            (WorldPoint{208, kY, 0}));
  EXPECT_EQ(collision::step_target(w(), walker, {kX, kY, 0}, 8, 0, true, 8, 8), std::nullopt);
}

// Both actors stand on the same spot; passing false for actors keeps them from blocking each
// other. The last case starts at y 1000, beyond the plain floor, which ends at 512, so only the
// stair from x 200 can carry the step, and its top of 8 is just within the climbing limit.
TEST_F(Steps, ClassicAvatarStandsOnlyOnWalkableItems) {
  place({{kPlainFloor, 512, 512, 0}, {kStair, kEastX, 1000, 0}});
  const ItemNumber avatar = b.npc(kAvatar, kWalker, kX, kY, 0);
  const ItemNumber other = b.npc(5, kWalker, kX, kY, 0);
  const WorldPoint p{kX, kY, 0};
  auto step = [&](ItemNumber who, WorldPoint from) {
    return collision::step_target(w(), who, from, 8, 0, false, 8, 8);
  };
  EXPECT_EQ(step(avatar, p), (WorldPoint{208, kY, 0})) << "enhanced rules";
  // Set in mid-test, after the first expectation, so the same step by the same Avatar is judged
  // under both rules.
  b.world().classic_climbing = 1;
  EXPECT_EQ(step(avatar, p), std::nullopt) << "a solid floor that is not walkable";
  EXPECT_EQ(step(other, p), (WorldPoint{208, kY, 0})) << "only the Avatar keeps the rule";
  EXPECT_EQ(step(avatar, {kX, 1000, 0}), (WorldPoint{208, 1000, 8})) << "a walkable stair";
}

TEST_F(Steps, MissingItemTakesNoStep) {
  place({kFloorHere});
  EXPECT_EQ(collision::step_target(w(), 999, {kX, kY, 0}, 8, 0, true, 8, 8), std::nullopt);
  EXPECT_EQ(collision::try_step(w(), 999, {kX, kY, 0}, frame(kWalk), 2, true), std::nullopt);
  EXPECT_EQ(collision::step_block(w(), 999, 8, 0, 0), std::nullopt);
}

// --- try_step ------------------------------------------------------------------

TEST_F(Steps, WalkingFrameMovesFourUnitsAnAdvanceAlongBothAxes) {
  // An advance of 2 at four units each makes 8, and a diagonal moves the full 8 on both axes, so
  // direction 1 leads to (208, 192). Directions run clockwise from 0, which is north, with y
  // growing to the south.
  place({kFloorHere});
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 0);
  const WorldPoint expected[8] = {{200, 192, 0}, {208, 192, 0}, {208, 200, 0}, {208, 208, 0},
                                  {200, 208, 0}, {192, 208, 0}, {192, 200, 0}, {192, 192, 0}};
  for (std::uint32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 0}, frame(kWalk, d), d, true), expected[d])
        << "direction " << d;
  }
}

TEST_F(Steps, DirectionOutsideTheTableTakesNoStep) {
  place({kFloorHere});
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 0);
  // The value 2 to the 32nd plus 2 would turn into the valid direction 2 if it were cut to 32
  // bits, so the range has to be checked at full width.
  for (const std::uint64_t d : {std::uint64_t{8}, std::uint64_t{255}, (std::uint64_t{1} << 32) + 2,
                                std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_EQ(collision::direction_step(d), std::nullopt) << d;
    EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 0}, frame(kWalk), d, true), std::nullopt)
        << d;
    // An advance of 0 needs no offset, yet the direction is still refused: the check comes before
    // the short answer for climbing in place.
    EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 0}, frame(kClimbInPlace), d, true),
              std::nullopt)
        << d;
  }
  EXPECT_EQ(collision::direction_step(7), (collision::DirectionStep{-1, -1}));
}

TEST_F(Steps, ClimbingFrameFindsTheGround) {
  // The stair covers x 200 to 264 and 0 to 8 in height. The climbing frame may rise on to its top
  // at 8; the walking frame keeps its height of 0 and so meets the stair's side.
  place({kFloorHere, {kStair, kEastX, kEastY, 0}});
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 0);
  EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 0}, frame(kClimb), 2, true),
            (WorldPoint{208, kY, 8}));
  EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 0}, frame(kWalk), 2, true), std::nullopt)
      << "a walking frame runs into the stair";
  // In place, the frame answers where it starts without asking the World.
  EXPECT_EQ(collision::try_step(w(), 999, {1, 2, 3}, frame(kClimbInPlace), 2, true),
            (WorldPoint{1, 2, 3}));
}

// There is no floor here, and the steps still succeed: a frame without the climbing flag needs no
// support. Sinking 20 from 10 would give -10 and is held at 0, while from 30 it gives 10 as it
// stands.
TEST_F(Steps, FrameHeightNeverGoesBelowZero) {
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 10);
  EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 10}, frame(kSink), 2, true),
            (WorldPoint{kX, kY, 0}));
  EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 30}, frame(kSink), 2, true),
            (WorldPoint{kX, kY, 10}));
  // Rising 8 from the largest height would overflow 32 bits, so the sum is held at the maximum
  // while the advance of 4 still moves the walker 16 east.
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, top}, frame(kHop), 2, true),
            (WorldPoint{216, kY, top}))
      << "held at the top of the range";
}

TEST_F(Steps, WalkingFrameIsBlockedOnlyByWhatItDidNotOverlapBefore) {
  place({{kBush, 216, kEastY, 0}, {kBush, 320, kEastY, 0}, {kWalker, 232, 400, 0, true}});
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 0);
  EXPECT_EQ(collision::try_step(w(), walker, {kX, kY, 0}, frame(kWalk), 2, true),
            (WorldPoint{208, kY, 0}))
      << "out of the bush it stands in";
  // From x 252 the walker's box starts at 220, clear of the first bush, which ends at 216. The
  // step takes its east edge to 260, past 256 where the second bush begins.
  EXPECT_EQ(collision::try_step(w(), walker, {252, kY, 0}, frame(kWalk), 2, true), std::nullopt)
      << "into the next bush";
  EXPECT_EQ(collision::try_step(w(), walker, {kX, 400, 0}, frame(kWalk), 2, false),
            (WorldPoint{208, 400, 0}));
  EXPECT_EQ(collision::try_step(w(), walker, {kX, 400, 0}, frame(kWalk), 2, true), std::nullopt)
      << "an actor in the way";
}

// --- step_block ----------------------------------------------------------------

TEST_F(Steps, AnimationStepIsBlockedByActorsAlways) {
  place({{kWalker, 232, kY, 0, true}, {kBush, 216, 500, 0}});
  const ItemNumber walker = b.npc(5, kWalker, kX, kY, 0);
  const ItemNumber bushed = b.npc(6, kWalker, kX, 500, 0);
  EXPECT_EQ(collision::step_block(w(), walker, 8, 0, 0), std::nullopt);
  EXPECT_EQ(collision::step_block(w(), walker, -8, 0, 0), (WorldPoint{192, kY, 0}));
  EXPECT_EQ(collision::step_block(w(), walker, 0, -8, -5), (WorldPoint{kX, 192, 0}));
  EXPECT_EQ(collision::step_block(w(), bushed, 8, 0, 4), (WorldPoint{208, 500, 4}))
      << "the bush it stands in";
  EXPECT_EQ(collision::step_block(w(), walker, 0, 0, std::numeric_limits<std::int32_t>::min()),
            (WorldPoint{kX, kY, 0}));
}

// --- anim_end and can_stand ----------------------------------------------------

class AnimEnd : public Steps {
 protected:
  AnimEnd() {
    place({kFloorHere});
    imp = b.npc(7, kImp, kX, kY, 0);
  }
  // Action and direction are 64 bits wide so that a test can pass values which would look valid if
  // cut to 32 bits. The span flag chooses between testing the box at the end and testing
  // everything between start and end.
  std::optional<WorldPoint> end(std::uint64_t action, std::uint64_t direction, bool span) {
    return collision::anim_end(w(), b.data(), table(), imp, action, direction, span);
  }
  ItemNumber imp = 0;
};

// The walk has two frames of 8 units each, so it ends 16 away: 216 going east, or 184 and 216
// going south-west. An animation with no frames ends where it starts, which is different from a
// missing one.
TEST_F(AnimEnd, AddsEveryFrameOfTheAnimation) {
  for (const bool span : {false, true}) {
    EXPECT_EQ(end(kWalk, 2, span), (WorldPoint{216, kY, 0}));
    EXPECT_EQ(end(kWalk, 5, span), (WorldPoint{184, 216, 0}));
    EXPECT_EQ(end(kHop, 0, span), (WorldPoint{kX, 184, 8}));
    EXPECT_EQ(end(kStill, 3, span), (WorldPoint{kX, kY, 0})) << "no frames";
  }
  // Unlike try_step, the sum of an animation is not held at 0, so sinking 20 from the floor ends
  // at -20.
  EXPECT_EQ(end(kSink, 2, false), (WorldPoint{kX, kY, -20})) << "no lower limit";
}

// Each lookup that finds nothing gives no end: an action past those in the table, a direction past
// 7, a shape without entries and an unknown item. The wide values would become kWalk and direction
// 2 if they were cut to 32 bits.
TEST_F(AnimEnd, MissingAnimationHasNoEnd) {
  EXPECT_EQ(end(7, 2, false), std::nullopt) << "an action without an entry";
  EXPECT_EQ(end(64, 2, false), std::nullopt);
  EXPECT_EQ(end((std::uint64_t{1} << 32) + kWalk, 2, false), std::nullopt);
  EXPECT_EQ(end(kWalk, 8, false), std::nullopt);
  EXPECT_EQ(end(kWalk, (std::uint64_t{1} << 32) + 2, false), std::nullopt);
  const ItemNumber table_item = b.add(kTable, 2000, 2000, 0);  // a shape without animations
  EXPECT_EQ(collision::anim_end(w(), b.data(), table(), table_item, kWalk, 2, false), std::nullopt);
  EXPECT_EQ(collision::anim_end(w(), b.data(), table(), 999, kWalk, 2, false), std::nullopt);
}

// The wall covers x 200 to 264, and after the walk the imp's box covers 184 to 216, so the end
// itself overlaps and both tests refuse. Walking west leads away from it.
TEST_F(AnimEnd, WallInTheWayStopsIt) {
  b.add(kTable, kEastX, kEastY, 0);
  EXPECT_EQ(end(kWalk, 2, false), std::nullopt);
  EXPECT_EQ(end(kWalk, 2, true), std::nullopt);
  EXPECT_EQ(end(kWalk, 6, true), (WorldPoint{184, kY, 0}));
}

// The imp is 8 high and rises 16, so its box ends at 16 to 24, just above the beam. The span runs
// from 0 to 24 and includes it.
TEST_F(AnimEnd, SpanTestCatchesABeamThatTheLastBoxMisses) {
  b.add(kTable, 216, 216, 8);  // a beam over the imp, from 8 to 16
  EXPECT_EQ(end(kRise, 2, false), (WorldPoint{kX, kY, 16}));
  EXPECT_EQ(end(kRise, 2, true), std::nullopt);
}

// Here the two tests swap their answers, so neither is simply the stricter one. The end box, 16 to
// 24, is still inside the bush and the plain test refuses it; the span test leaves out what the
// imp overlaps at the start.
TEST_F(AnimEnd, SpanTestPassesOverWhatTheItemStandsIn) {
  b.add(kTallBush, 216, 216, 0);  // from 0 to 24, around the imp
  EXPECT_EQ(end(kRise, 2, false), std::nullopt);
  EXPECT_EQ(end(kRise, 2, true), (WorldPoint{kX, kY, 16}));
}

// can_stand asks for an end and for support under it. Hopping east puts the box at x 184 to 216
// and height 8, resting on the table's strip from 208. Hopping west reaches the same height with
// the floor 8 below, so there is an end but no footing.
TEST_F(AnimEnd, CanStandOnlyWhereSupported) {
  b.add(kTable, 272, kEastY, 0);  // top 8, from x 208
  EXPECT_EQ(collision::can_stand(w(), b.data(), table(), imp, kHop, 2), (WorldPoint{216, kY, 8}));
  EXPECT_EQ(end(kHop, 6, false), (WorldPoint{184, kY, 8}));
  EXPECT_EQ(collision::can_stand(w(), b.data(), table(), imp, kHop, 6), std::nullopt)
      << "in the air";
  EXPECT_EQ(collision::can_stand(w(), b.data(), table(), imp, kWalk, 6), (WorldPoint{184, kY, 0}));
  EXPECT_EQ(collision::can_stand(w(), b.data(), table(), imp, kWalk, 9), std::nullopt);
}

}  // namespace
