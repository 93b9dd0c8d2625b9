// The producers of the Avatar's queued moves, called directly: what each
// puts into the queue for a given state and world.

#include <optional>
#include <ostream>
#include <vector>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/acts/queueing.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;

using QueueingQueue = std::vector<Entry>;

// Copies the queue into plain entries without draining it, so a failed comparison concerns what
// the producer pushed, in order.
QueueingQueue queueing_queue_of(const AvatarState& s) {
  QueueingQueue q;
  for (const QueuedAction& e : s.queue) q.push_back({e.action, e.direction});
  return q;
}
Entry queueing_at(std::uint64_t action, std::uint64_t d) { return {action, d}; }
// A missing direction is not the same as direction 0, which is north, so a bare entry must not be
// written with 0.
Entry queueing_bare(std::uint64_t action) { return {action, std::nullopt}; }

// A second raised floor east of the first, 64 units of gap between them.
constexpr ItemNumber kFarFloor = 303;
// The gap is twice the 32-unit width of the Avatar's box, so the box can't touch both floors at
// once.
constexpr std::int32_t kFarFloorMin = kFloorMax + 64;

struct TurnCase {
  const char* name;
  std::uint64_t facing;
  std::uint64_t want;
  // With force a turn of a single step is queued too. When the facing is already right, force
  // queues just the closing stance, and nothing if the Avatar stands already.
  bool force;
  // Decides the lead-in: from a run or a running jump, a walk at the old facing comes before the
  // first turn step.
  std::uint64_t current;
  // In combat kCombatStand replaces both the turn steps and the closing stand, so the progress of
  // the turn shows only in the directions.
  bool combat;
  QueueingQueue expected;
};

// Directions run clockwise from 0 at north to 7, so south is 4 and west is 6. Each turn step
// carries the direction held before it, and the closing stand carries the wanted one: south to
// west gives right at 4, right at 5, stand at 6. North to 5 is three steps left against five
// right, so it passes 0, 7 and 6.
TEST(AvatarTurn, QueuesOneTurnStepPer45DegreesTheShorterWayRoundAndRightWhenOpposite) {
  const TurnCase cases[] = {
      {"same direction", kSouth, kSouth, false, a::kWalk, false, {}},
      {"same direction forced, already standing", kSouth, kSouth, true, a::kStand, false, {}},
      {"same direction forced from a walk",
       kSouth,
       kSouth,
       true,
       a::kWalk,
       false,
       {queueing_at(a::kStand, kSouth)}},
      {"45 right is walked round", kSouth, 5, false, a::kWalk, false, {}},
      {"45 left is walked round", kSouth, 3, false, a::kWalk, false, {}},
      {"45 right forced turns one step",
       kSouth,
       5,
       true,
       a::kStand,
       false,
       {queueing_at(a::kTurnRight, kSouth), queueing_at(a::kStand, 5)}},
      {"90 right",
       kSouth,
       kWest,
       false,
       a::kStand,
       false,
       {queueing_at(a::kTurnRight, kSouth), queueing_at(a::kTurnRight, 5),
        queueing_at(a::kStand, kWest)}},
      {"90 left",
       kSouth,
       kEast,
       false,
       a::kStand,
       false,
       {queueing_at(a::kTurnLeft, kSouth), queueing_at(a::kTurnLeft, 3),
        queueing_at(a::kStand, kEast)}},
      {"opposite turns right",
       kSouth,
       kNorth,
       false,
       a::kStand,
       false,
       {queueing_at(a::kTurnRight, 4), queueing_at(a::kTurnRight, 5), queueing_at(a::kTurnRight, 6),
        queueing_at(a::kTurnRight, 7), queueing_at(a::kStand, kNorth)}},
      {"left across north wraps",
       kNorth,
       5,
       false,
       a::kStand,
       false,
       {queueing_at(a::kTurnLeft, 0), queueing_at(a::kTurnLeft, 7), queueing_at(a::kTurnLeft, 6),
        queueing_at(a::kStand, 5)}},
      {"right across north wraps",
       6,
       kEast,
       false,
       a::kStand,
       false,
       {queueing_at(a::kTurnRight, 6), queueing_at(a::kTurnRight, 7), queueing_at(a::kTurnRight, 0),
        queueing_at(a::kTurnRight, 1), queueing_at(a::kStand, kEast)}},
      {"a run slows to a walk first",
       kSouth,
       kWest,
       false,
       a::kRun,
       false,
       {queueing_at(a::kWalk, kSouth), queueing_at(a::kTurnRight, kSouth),
        queueing_at(a::kTurnRight, 5), queueing_at(a::kStand, kWest)}},
      {"a running jump slows to a walk first",
       kSouth,
       kEast,
       false,
       a::kRunningJump,
       false,
       {queueing_at(a::kWalk, kSouth), queueing_at(a::kTurnLeft, kSouth),
        queueing_at(a::kTurnLeft, 3), queueing_at(a::kStand, kEast)}},
      {"in combat the stance turns",
       kSouth,
       kWest,
       false,
       a::kCombatStand,
       true,
       {queueing_at(a::kCombatStand, kSouth), queueing_at(a::kCombatStand, 5),
        queueing_at(a::kCombatStand, kWest)}},
      {"in combat forced to the facing from a step",
       kSouth,
       kSouth,
       true,
       a::kStepForward,
       true,
       {queueing_at(a::kCombatStand, kSouth)}},
  };
  for (const TurnCase& c : cases) {
    AvatarState s = standing(c.facing);
    s.current_action = c.current;
    s.combat_mode = c.combat ? 1 : 0;
    const bool queued = acts::turn_to(s, c.want, c.force);
    EXPECT_EQ(queueing_queue_of(s), c.expected) << c.name;
    // The result tells the caller whether anything was queued, so it must be false for the rows
    // with an empty list, even forced ones.
    EXPECT_EQ(queued, !c.expected.empty()) << c.name;
  }
}

// A turn must not clear or overtake a pending swing. Its steps still start from the facing in the
// state, here 4.
TEST(AvatarTurn, AppendsBehindWhatIsQueued) {
  AvatarState s = standing(kSouth);
  s.queue.push_back({a::kSwing, std::nullopt});
  EXPECT_TRUE(acts::turn_to(s, kWest, false));
  EXPECT_EQ(queueing_queue_of(s),
            (QueueingQueue{queueing_bare(a::kSwing), queueing_at(a::kTurnRight, kSouth),
                           queueing_at(a::kTurnRight, 5), queueing_at(a::kStand, kWest)}));
}

// Both tables using this start out facing south, so the wanted direction is read against 4: 3 and
// 5 are 45 degrees off, east and west 90, north the opposite.
struct MoveCase {
  const char* name;
  std::uint64_t want;
  bool run;
  bool careful;
  std::uint64_t current;
  QueueingQueue expected;
};

// Up to 45 degrees off, the move is queued in the wanted direction with no turn. At 90 degrees
// just the turn is queued, and the step has to come from a later call. A run is queued from a
// walk, a run or a running jump; from standing it becomes a walk. Careful is decided before run.
TEST_F(AvatarWorld, QueueMoveOutsideCombatWalksRunsOrTurnsFirst) {
  const MoveCase cases[] = {
      {"walk ahead", kSouth, false, false, a::kStand, {queueing_at(a::kWalk, kSouth)}},
      {"walk 45 beside without turning", 5, false, false, a::kWalk, {queueing_at(a::kWalk, 5)}},
      {"run from standing walks first",
       kSouth,
       true,
       false,
       a::kStand,
       {queueing_at(a::kWalk, kSouth)}},
      {"run from a walk", kSouth, true, false, a::kWalk, {queueing_at(a::kRun, kSouth)}},
      {"run goes on", kSouth, true, false, a::kRun, {queueing_at(a::kRun, kSouth)}},
      {"run after a running jump",
       kSouth,
       true,
       false,
       a::kRunningJump,
       {queueing_at(a::kRun, kSouth)}},
      {"careful step ahead",
       kSouth,
       false,
       true,
       a::kStand,
       {queueing_at(a::kCarefulStep, kSouth)}},
      {"careful wins over run",
       kSouth,
       true,
       true,
       a::kWalk,
       {queueing_at(a::kCarefulStep, kSouth)}},
      {"90 degrees only turns",
       kWest,
       false,
       false,
       a::kStand,
       {queueing_at(a::kTurnRight, kSouth), queueing_at(a::kTurnRight, 5),
        queueing_at(a::kStand, kWest)}},
      {"a run turning slows first and takes no step",
       kWest,
       true,
       false,
       a::kRun,
       {queueing_at(a::kWalk, kSouth), queueing_at(a::kTurnRight, kSouth),
        queueing_at(a::kTurnRight, 5), queueing_at(a::kStand, kWest)}},
  };
  for (const MoveCase& c : cases) {
    // A fresh state per row empties the queue, which would otherwise keep the entries of the row
    // before. The current action has to be set after this.
    state = standing(kSouth);
    state.current_action = c.current;
    acts::queue_move(state, d(), g.world, c.run, c.careful, c.want);
    EXPECT_EQ(queueing_queue_of(state), c.expected) << c.name;
  }
}

// A step back keeps the old facing: wanting north while facing south queues kStepBack with 4, not
// 0. Careful makes no difference to it. At 90 degrees the stance turns and no step follows.
TEST_F(AvatarWorld, QueueMoveInCombatStepsBackFromTheOppositeAndForwardElsewhere) {
  const MoveCase cases[] = {
      {"ahead", kSouth, false, false, a::kCombatStand, {queueing_at(a::kStepForward, kSouth)}},
      {"45 beside", 3, false, false, a::kCombatStand, {queueing_at(a::kStepForward, 3)}},
      {"opposite steps back facing on",
       kNorth,
       false,
       false,
       a::kCombatStand,
       {queueing_at(a::kStepBack, kSouth)}},
      {"opposite while careful still steps back",
       kNorth,
       false,
       true,
       a::kCombatStand,
       {queueing_at(a::kStepBack, kSouth)}},
      {"90 degrees turns in the combat stance",
       kEast,
       false,
       false,
       a::kCombatStand,
       {queueing_at(a::kCombatStand, kSouth), queueing_at(a::kCombatStand, 3),
        queueing_at(a::kCombatStand, kEast)}},
  };
  for (const MoveCase& c : cases) {
    state = standing(kSouth);
    state.combat_mode = 1;
    state.current_action = c.current;
    acts::queue_move(state, d(), g.world, c.run, c.careful, c.want);
    EXPECT_EQ(queueing_queue_of(state), c.expected) << c.name;
  }
}

TEST_F(AvatarWorld, RunInCombatLeavesCombatModeUntilTheWalkIsReleased) {
  // Combat is recorded twice, in the world and in the Avatar's state. Both are set here so that
  // the checks below can show that the run clears both.
  combat::set_in_combat(g.world, acts::kAvatar, true);
  state.combat_mode = 1;
  // North is opposite the facing, which without the run would queue a step back. With it the call
  // just leaves combat, and no move is queued.
  acts::queue_move(state, d(), g.world, true, false, kNorth);
  EXPECT_TRUE(state.queue.empty());
  EXPECT_EQ(state.combat_mode, 0);
  // Remembers that combat mode is to return once the walk is let go; without it the run would end
  // combat for good.
  EXPECT_EQ(state.combat_on_release, 1);
  EXPECT_FALSE(combat::in_combat(g.world, acts::kAvatar));
}

TEST_F(AvatarWorld, CarefulStepOnFloorStepsAndClearsAnOldLedge) {
  state.ledge_ahead = 1;  // found facing south; this step goes west
  acts::careful_step(state, d(), g.world, kWest);
  EXPECT_EQ(queueing_queue_of(state), (QueueingQueue{queueing_at(a::kCarefulStep, kWest)}));
  // A remembered ledge belongs to the direction it was found in. If it outlived this step, a later
  // careful step could go over an edge without the look down.
  EXPECT_EQ(state.ledge_ahead, 0);
  EXPECT_EQ(state.step_down_allowed, 0);
}

TEST_F(AvatarWorld, CarefulStepTowardADropLooksDownTwiceThenStepsOverNextTime) {
  // The Avatar's box overlaps the floor by 1 unit: its first careful
  // entry (4 units east) leaves the floor for the ground 32 below.
  place({kFloorMax + 31, kStartY, kFloorTop});
  // Only the position was set above; the facing lives in the state and has to be set to match.
  state = standing(kEast);
  acts::careful_step(state, d(), g.world, kEast);
  EXPECT_EQ(queueing_queue_of(state),
            (QueueingQueue{queueing_at(a::kLookDown, kEast), queueing_at(a::kLookDown, kEast)}));
  // The first call only warns. This flag is what lets the next call in the same direction go
  // through instead of looking down again.
  EXPECT_EQ(state.ledge_ahead, 1);
  EXPECT_EQ(state.step_down_allowed, 0);

  // Stands for the two looks having been played. The ledge flag is left alone, since the second
  // call depends on it.
  state.queue.clear();
  acts::careful_step(state, d(), g.world, kEast);
  EXPECT_EQ(queueing_queue_of(state), (QueueingQueue{queueing_at(a::kCarefulStep, kEast)}));
  EXPECT_EQ(state.ledge_ahead, 0);
  // The permission is given together with the step, and the ledge flag is used up, so the next
  // edge gets its own warning.
  EXPECT_EQ(state.step_down_allowed, 1);
}

TEST_F(AvatarWorld, CarefulStepLooksAtTheWholeStepNotOnlyItsFirstEntry) {
  // 5 units of floor ahead: the first entry stays on it, the second drops.
  place({kFloorMax + 27, kStartY, kFloorTop});
  // The first entry uses up 4 of the 5 units and leaves 1 on the floor, so a check of that entry
  // alone would find support and miss the drop.
  state = standing(kEast);
  acts::careful_step(state, d(), g.world, kEast);
  EXPECT_EQ(queueing_queue_of(state),
            (QueueingQueue{queueing_at(a::kLookDown, kEast), queueing_at(a::kLookDown, kEast)}));
}

TEST_F(AvatarWorld, CarefulStepLooksDownOnlyWhenTheDropIsAhead) {
  // Facing a drop but stepping another way checks that way afresh.
  place({kFloorMax + 31, kStartY, kFloorTop});
  state = standing(kEast);
  // Set by hand, as if an earlier careful step east had already looked down.
  state.ledge_ahead = 1;
  acts::careful_step(state, d(), g.world, kWest);
  EXPECT_EQ(queueing_queue_of(state), (QueueingQueue{queueing_at(a::kCarefulStep, kWest)}));
  EXPECT_EQ(state.ledge_ahead, 0);
  // The old ledge must not give leave to step down here: the permission goes with a drop in the
  // direction of the step.
  EXPECT_EQ(state.step_down_allowed, 0);
}

// A blocked step is not a missing floor. It is queued like any other, with no look down and no
// ledge remembered.
TEST_F(AvatarWorld, CarefulStepIntoAWallIsNoDrop) {
  place({kStartX, kFloorMin + 33, kFloorTop});
  state = standing(kNorth);
  acts::careful_step(state, d(), g.world, kNorth);
  EXPECT_EQ(queueing_queue_of(state), (QueueingQueue{queueing_at(a::kCarefulStep, kNorth)}));
  EXPECT_EQ(state.ledge_ahead, 0);
}

TEST_F(AvatarWorld, CarefulStepWithoutAnAvatarQueuesTheStepForPlaybackToDrop) {
  // With no item in the world there is no position to test for a drop, so the step is queued
  // unchecked and both calls must cope with the missing Avatar.
  world::remove_item(g.world, acts::kAvatar);
  acts::careful_step(state, d(), g.world, kSouth);
  EXPECT_EQ(queueing_queue_of(state), (QueueingQueue{queueing_at(a::kCarefulStep, kSouth)}));
}

// The standing jump: what a press queues when the Avatar stands idle.
class AvatarJump : public AvatarWorld {
 protected:
  // At 30 past the edge, 2 of the box's 32 units still rest on the floor, so the Avatar is
  // supported but a jump east leaves it.
  AvatarJump() {
    // The Avatar queueing_at the east edge, facing east over the drop.
    place({kFloorMax + 30, kStartY, kFloorTop});
    state = standing(kEast);
    state.strength = 3;
  }
  // An item's stored point is its high corner, so the floor's 256 units are added to the edge that
  // should face the gap.
  void lay_far_floor() {
    support::lay(g, g.world, kFarFloor,
                 support::stored_at(kFloorShape, kFarFloorMin + 256, kFloorMax));
  }
  // Returns the whole queue and doesn't clear it first. A second call in one test sees what the
  // first left, so tests clear it in between unless that is the point.
  QueueingQueue jump(const AvatarInput& in) {
    acts::queue_jump(state, d(), g.world, in);
    return queueing_queue_of(state);
  }
  // Measures from where the Avatar is now, so any call to place must come before it. The point
  // keeps the Avatar's y, which makes dx the whole distance.
  AvatarInput pointing(std::int32_t dx, ItemNumber item) const {
    AvatarInput in = walking(kEast);
    in.target_valid = 1;
    in.target_x = avatar_at().x + dx;
    in.target_y = avatar_at().y;
    in.target_z = 0;
    in.target_item = item;
    return in;
  }
};

TEST_F(AvatarJump, OnTheFloorTheShortestJumpLands) {
  place({kStartX, kStartY, kFloorTop});
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(a::kFirstJump), queueing_bare(a::kStand)}));
}

TEST_F(AvatarJump, TheFirstJumpThatLandsAcrossAGapIsChosen) {
  lay_far_floor();
  // Jump 21 (48 units) is the first whose end overlaps the far floor.
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(21), queueing_bare(a::kStand)}));
}

TEST_F(AvatarJump, ClassicClimbingWantsADiagonalPairOfQuartersAtTheEnd) {
  lay_far_floor();
  g.world.classic_climbing = 1;
  // Jump 21 ends with only its east half over the far floor; 22 is the
  // first that ends with a diagonal pair of quarters on it.
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(22), queueing_bare(a::kStand)}));
}

TEST_F(AvatarJump, NothingToLandOnJumpsInPlaceUnlessTheWalkIsHeld) {
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(a::kJumpInPlace), queueing_bare(a::kStand)}));
  state.queue.clear();
  AvatarInput careful = walking(kEast);
  // Careful takes the held walk out of play: the jump is chosen as if no walk were held, where a
  // plain held walk would give kJumpToPoint.
  careful.careful = 1;
  EXPECT_EQ(jump(careful),
            (QueueingQueue{queueing_bare(a::kJumpInPlace), queueing_bare(a::kStand)}));
}

struct PointerCase {
  const char* name;
  std::int32_t dx;
  ItemNumber item;
  bool aims;
};

// The item is tested, not the point: 60 units ahead is 90 past the floor's edge, yet naming the
// near floor is enough to aim.
TEST_F(AvatarJump, AHeldWalkJumpsToThePointerWithinStrengthTimes32OntoSomethingToLandOn) {
  // The pointer's item need only be something to land on; the floor the
  // Avatar stands on serves, wherever the point is.
  const PointerCase cases[] = {
      {"near, onto the floor", 60, kFloor, true},
      {"strength * 32 - 1 away", 127, kFloor, true},
      {"strength * 32 away is too far", 128, kFloor, false},
      {"far behind counts the same", -128, kFloor, false},
      {"the wall is nothing to land on", 60, kWall, false},
      {"no item under the pointer", 60, 999, false},
  };
  for (const PointerCase& c : cases) {
    state = standing(kEast);
    state.strength = 3;
    state.jump_target_set = 0;
    const AvatarInput in = pointing(c.dx, c.item);
    acts::queue_jump(state, d(), g.world, in);
    if (c.aims) {
      EXPECT_EQ(queueing_queue_of(state),
                (QueueingQueue{queueing_bare(a::kJumpToPoint), queueing_bare(a::kStand)}))
          << c.name;
      EXPECT_EQ(state.jump_target_set, 1u) << c.name;
      EXPECT_EQ(state.jump_target, (WorldPoint{in.target_x, in.target_y, 0})) << c.name;
    } else {
      // A refused pointer gives no jump at all, not even one in place. The Avatar looks left and
      // right instead, and the last stand closes the list.
      EXPECT_EQ(queueing_queue_of(state),
                (QueueingQueue{queueing_bare(a::kTurnLeft), queueing_bare(a::kStand),
                               queueing_bare(a::kTurnRight), queueing_bare(a::kStand),
                               queueing_bare(a::kStand)}))
          << c.name;
      EXPECT_EQ(state.jump_target_set, 0u) << c.name;
    }
  }
}

TEST_F(AvatarJump, AHeldWalkWithoutAPointerJumpsAheadUnaimed) {
  AvatarInput in = walking(kEast);
  in.target_x = 5;
  in.target_y = 6;
  in.target_z = 7;
  // Left over from an earlier aimed jump; the call has to clear it, or playback could take the new
  // jump for an aimed one.
  state.jump_target_set = 1;
  EXPECT_EQ(jump(in), (QueueingQueue{queueing_bare(a::kJumpToPoint), queueing_bare(a::kStand)}));
  EXPECT_EQ(state.jump_target_set, 0u);
  // The point is copied even when it isn't valid, so jump_target means something only while
  // jump_target_set is 1.
  EXPECT_EQ(state.jump_target, (WorldPoint{5, 6, 7}));
}

// East to west is the opposite, so the turn goes right through 2, 3, 4 and 5. The press is spent
// on the turn and no jump is queued behind it.
TEST_F(AvatarJump, AWalkHeldAnotherWayTurnsInsteadOfJumping) {
  EXPECT_EQ(jump(walking(kWest)),
            (QueueingQueue{queueing_at(a::kTurnRight, kEast), queueing_at(a::kTurnRight, 3),
                           queueing_at(a::kTurnRight, kSouth), queueing_at(a::kTurnRight, 5),
                           queueing_at(a::kStand, kWest)}));
}

TEST_F(AvatarJump, ARunJumpsRunningOnceAndOnlyWithNothingQueued) {
  state.current_action = a::kRun;
  // A run may jump while its animation is still playing, unlike the standing jump, which needs the
  // Avatar idle.
  state.running = AvatarAnimation{.action = a::kRun};
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(a::kRunningJump)}));
  // The queue was not cleared, so the pending jump must block a second one; a held key would
  // otherwise pile them up.
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(a::kRunningJump)}));
  state.queue.clear();
  // A running jump can follow another directly, without a run in between.
  state.current_action = a::kRunningJump;
  EXPECT_EQ(jump({}), (QueueingQueue{queueing_bare(a::kRunningJump)}));
}

TEST_F(AvatarJump, NoJumpWhileBusyOrFromAnotherAction) {
  // A playing animation is enough to refuse the jump, even a plain stand.
  state.running = AvatarAnimation{.action = a::kStand};
  EXPECT_EQ(jump({}), QueueingQueue{});
  state.running.reset();
  // Now nothing plays or waits, so the refusal comes from the current action alone.
  state.current_action = a::kTurnLeft;
  EXPECT_EQ(jump({}), QueueingQueue{});
}

}  // namespace
}  // namespace avatar_test
