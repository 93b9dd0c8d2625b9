// The Avatar's handling of one frame's input: what each press and release
// queues and starts, the hanging, blocking and combat states, and the held
// walk that chains one step into the next.

#include <optional>
#include <ostream>
#include <vector>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;

using Plan = std::vector<Entry>;

// An entry with a direction. plan_of gives the running action this form, since a running action
// has a definite direction.
Entry at(std::uint64_t action, std::uint64_t d) { return {action, d}; }
// An entry queued without a direction. Once it starts it shows up as an at() entry: a queued bare
// kCombatStand reads as at(kCombatStand, kSouth) when the Avatar faces south.
Entry bare(std::uint64_t action) { return {action, std::nullopt}; }

// The running action with its direction, then the queue as it stands.
Plan plan_of(const AvatarState& s) {
  // The running action, if there is one, comes first, so an idle Avatar with an empty queue gives
  // Plan{}. Many tests compare with that to show that an input was ignored.
  Plan p;
  if (s.running) p.push_back(at(s.running->action, s.running->direction));
  for (const QueuedAction& q : s.queue) p.push_back({q.action, q.direction});
  return p;
}

struct Handling : AvatarGame {
  // Sets the World's combat map and the state's mode together. The handling makes the mode follow
  // the map, so setting the mode alone would not last past the next frame. The actions are set to
  // the stance so that the Avatar counts as already standing in it.
  void enter_combat() {
    combat::set_in_combat(g.world, acts::kAvatar, true);
    state.combat_mode = 1;
    state.current_action = a::kCombatStand;
    state.pose_action = a::kCombatStand;
  }
  // One frame that takes no time: what it starts stays at its first entry.
  Plan press(const AvatarInput& in) {
    run(in, 1, 0.0f);
    return plan_of(state);
  }
  // Frames without input until the Avatar is idle; false if it never is.
  bool settle(int frames = 60) {
    // Runs with the default frame time, not the zero of press, so the actions play on to their
    // end. The idle check after the loop also counts an Avatar that became idle in the very last
    // frame.
    for (int i = 0; i < frames && !acts::is_idle(state); ++i) run({});
    return acts::is_idle(state);
  }
  // Reads the frame from the item in the World, not from the state, so it checks what the handling
  // really put on show.
  std::uint32_t avatar_frame() const { return world::find(g.world, acts::kAvatar)->stored.frame; }
};

class AvatarInputTest : public ::testing::Test, public Handling {};

// One press and the plan it must lead to. The first expected entry is the running action, and its
// direction is also the facing the Avatar must have after the frame.
struct WalkCase {
  const char* name;
  bool held;  // the walk was held last frame
  bool combat;
  std::uint64_t current;
  AvatarInput input;
  Plan expected;
};

// Takes the input by value, so the caller's walking input stays as it was.
AvatarInput with_careful(AvatarInput in) {
  in.careful = 1;
  return in;
}

TEST(AvatarInput, WalkPressesTurnStepOrRunByDirectionAndMode) {
  // A turn is one entry for each 45 degrees, carrying the direction it turns from, and a stand in
  // the new direction closes it. From south (4) to west (6) that is turns at 4 and 5, then the
  // stand. A half turn goes right through 4, 5, 6 and 7 and wraps round to north. In combat, a
  // press straight behind steps back and keeps the facing.
  const WalkCase cases[] = {
      {"fresh press ahead steps once",
       false,
       false,
       a::kStand,
       walking(kSouth),
       {at(a::kWalk, kSouth)}},
      {"fresh careful press ahead",
       false,
       false,
       a::kStand,
       with_careful(walking(kSouth)),
       {at(a::kCarefulStep, kSouth)}},
      {"fresh press 45 beside turns there",
       false,
       false,
       a::kStand,
       walking(5),
       {at(a::kTurnRight, kSouth), at(a::kStand, 5)}},
      {"fresh press 90 right",
       false,
       false,
       a::kStand,
       walking(kWest),
       {at(a::kTurnRight, kSouth), at(a::kTurnRight, 5), at(a::kStand, kWest)}},
      {"fresh press 90 left",
       false,
       false,
       a::kStand,
       walking(kEast),
       {at(a::kTurnLeft, kSouth), at(a::kTurnLeft, 3), at(a::kStand, kEast)}},
      {"fresh press opposite turns right four times",
       false,
       false,
       a::kStand,
       walking(kNorth),
       {at(a::kTurnRight, 4), at(a::kTurnRight, 5), at(a::kTurnRight, 6), at(a::kTurnRight, 7),
        at(a::kStand, kNorth)}},
      {"held walk 45 beside walks without turning",
       true,
       false,
       a::kWalk,
       walking(5),
       {at(a::kWalk, 5)}},
      {"held walk 90 turns first",
       true,
       false,
       a::kWalk,
       walking(kWest),
       {at(a::kTurnRight, kSouth), at(a::kTurnRight, 5), at(a::kStand, kWest)}},
      {"held run after a walk runs",
       true,
       false,
       a::kWalk,
       walking(kSouth, true),
       {at(a::kRun, kSouth)}},
      {"held run from standing walks first",
       true,
       false,
       a::kStand,
       walking(kSouth, true),
       {at(a::kWalk, kSouth)}},
      {"combat ahead steps forward",
       false,
       true,
       a::kCombatStand,
       walking(kSouth),
       {at(a::kStepForward, kSouth)}},
      {"combat opposite steps back without turning",
       false,
       true,
       a::kCombatStand,
       walking(kNorth),
       {at(a::kStepBack, kSouth)}},
      {"combat held opposite steps back",
       true,
       true,
       a::kStepBack,
       walking(kNorth),
       {at(a::kStepBack, kSouth)}},
  };
  for (const WalkCase& c : cases) {
    Handling h;
    if (c.combat) h.enter_combat();
    // Must come after enter_combat, which sets current_action to the stance. The held step back,
    // for one, needs its own current action here.
    h.state.current_action = c.current;
    h.state.walk_last_frame = c.held ? 1 : 0;
    EXPECT_EQ(h.press(c.input), c.expected) << c.name;
    // A turn begins in the old facing, a held walk 45 degrees aside faces the new way at once, and
    // a step back still faces south.
    EXPECT_EQ(h.state.facing, c.expected.front().direction) << c.name;
  }
}

TEST(AvatarInput, AFreshPressAheadQueuesBehindARunningActionButATurnWaits) {
  Handling ahead;
  // The look is put straight into the queue, so it is pending when the press is handled and has
  // moved to the running place when the plan is read.
  ahead.state.queue.push_back({a::kLookDown, kSouth});
  EXPECT_EQ(ahead.press(walking(kSouth)), (Plan{at(a::kLookDown, kSouth), at(a::kWalk, kSouth)}));

  Handling aside;
  aside.state.queue.push_back({a::kLookDown, kSouth});
  // No part of the turn is queued behind the look; the press leaves the plan as it was.
  EXPECT_EQ(aside.press(walking(kWest)), (Plan{at(a::kLookDown, kSouth)}));
}

TEST_F(AvatarInputTest, AHeldWalkChainsTheNextStepInTheFrameTheLastOneEnds) {
  const std::int32_t y0 = avatar_at().y;
  run(walking(kSouth));
  std::int32_t last = avatar_at().y;
  EXPECT_GT(last, y0);
  // Two walk cycles of four entries: each frame ends with a walk under way
  // and the Avatar further south, never a frame standing between cycles.
  for (int frame = 1; frame < 9; ++frame) {
    run(walking(kSouth));
    ASSERT_TRUE(state.running) << frame;
    EXPECT_EQ(state.running->action, a::kWalk) << frame;
    EXPECT_GT(avatar_at().y, last) << frame;
    last = avatar_at().y;
  }
  EXPECT_EQ(state.just_ended, 0u);
}

TEST(AvatarInput, ReleasingTheWalkStandsAndARunSlowsToAWalkFirst) {
  Handling walked;
  // A release is a frame without the walk after one that had it, so the flag must be set by hand
  // before the empty input.
  walked.state.walk_last_frame = 1;
  walked.state.current_action = a::kWalk;
  EXPECT_EQ(walked.press({}), (Plan{at(a::kStand, kSouth)}));

  Handling ran;
  ran.state.walk_last_frame = 1;
  ran.state.current_action = a::kRun;
  EXPECT_EQ(ran.press({}), (Plan{at(a::kWalk, kSouth), bare(a::kStand)}));
}

TEST_F(AvatarInputTest, RunningLeavesCombatModeAndReleasingTheWalkComesBackToIt) {
  enter_combat();
  // The first frame only leaves combat and starts nothing; the walk comes with the next frame.
  EXPECT_EQ(press(walking(kSouth, true)), Plan{});
  EXPECT_EQ(state.combat_mode, 0);
  EXPECT_FALSE(combat::in_combat(g.world, acts::kAvatar));
  // Held on outside combat: a walk first, then runs.
  EXPECT_EQ(press(walking(kSouth, true)), (Plan{at(a::kWalk, kSouth)}));

  // The release queues behind the walk: one more step, then the stance.
  EXPECT_EQ(press({}), (Plan{at(a::kWalk, kSouth), bare(a::kWalk), bare(a::kCombatStand)}));
  EXPECT_EQ(state.combat_mode, 1);
  // The wish to return to combat is used up by the release, so a later release does not bring the
  // stance back again.
  EXPECT_EQ(state.combat_on_release, 0);
  EXPECT_TRUE(combat::in_combat(g.world, acts::kAvatar));
}

TEST_F(AvatarInputTest, ATwoAttackLimitIgnoresAThirdSwingOrKick) {
  enter_combat();
  AvatarInput swing;
  swing.swing = 1;
  AvatarInput kick;
  kick.kick = 1;
  // Each attack is queued as a pair, the blow and the stance after it. Two attacks therefore make
  // four entries, and the presses after that leave the plan unchanged. As press takes no time, no
  // attack ends in between and frees a place.
  EXPECT_EQ(press(swing), (Plan{at(a::kSwing, kSouth), bare(a::kCombatStand)}));
  const Plan two{at(a::kSwing, kSouth), bare(a::kCombatStand), bare(a::kKick),
                 bare(a::kCombatStand)};
  EXPECT_EQ(press(kick), two);
  EXPECT_EQ(press(swing), two);
  EXPECT_EQ(press(kick), two);
}

TEST_F(AvatarInputTest, AttacksNeedCombatMode) {
  AvatarInput swing;
  swing.swing = 1;
  // Both attacks are asked for at once, and outside combat neither starts.
  swing.kick = 1;
  EXPECT_EQ(press(swing), Plan{});
}

TEST_F(AvatarInputTest, TheCombatToggleDrawsAndPutsAwayTheWeaponAndSetsTheCombatMap) {
  AvatarInput toggle;
  toggle.combat_toggle = 1;
  EXPECT_EQ(press(toggle), (Plan{at(a::kDrawWeapon, kSouth), bare(a::kCombatStand)}));
  // The combat map changes in the frame of the press, while the weapon is still being drawn.
  EXPECT_TRUE(combat::in_combat(g.world, acts::kAvatar));
  // Lets the drawing play out, so the second toggle meets an idle Avatar.
  ASSERT_TRUE(settle());
  EXPECT_EQ(press(toggle), (Plan{at(a::kPutAway, kSouth), bare(a::kStand)}));
  EXPECT_FALSE(combat::in_combat(g.world, acts::kAvatar));
  EXPECT_EQ(state.combat_mode, 0);
}

TEST_F(AvatarInputTest, CombatModeFollowsTheCombatMapAndAnIdleAvatarTakesTheStance) {
  // Left over from an earlier run out of combat. Entering combat through the map must clear it.
  state.combat_on_release = 1;
  combat::set_in_combat(g.world, acts::kAvatar, true);
  EXPECT_TRUE(run({}, 1, 0.0f));
  EXPECT_EQ(state.combat_mode, 1);
  EXPECT_EQ(state.combat_on_release, 0);
  EXPECT_EQ(avatar_frame(), frame_of(a::kCombatStand, kSouth, 0));

  combat::set_in_combat(g.world, acts::kAvatar, false);
  run({}, 1, 0.0f);
  EXPECT_EQ(state.combat_mode, 0);
  EXPECT_EQ(avatar_frame(), frame_of(a::kStand, kSouth, 0));
}

TEST_F(AvatarInputTest, ABlockHeldStillInCombatRaisesItAndLetsItDownOnRelease) {
  enter_combat();
  AvatarInput block;
  block.block = 1;
  EXPECT_EQ(press(block), (Plan{at(a::kBlock, kSouth)}));
  EXPECT_EQ(state.blocking, 1);
  // Holding the block on changes nothing; only the release or a walk lets it down.
  press(block);
  EXPECT_EQ(state.blocking, 1);
  EXPECT_EQ(press({}), (Plan{at(a::kBlock, kSouth), bare(a::kLowerBlock), bare(a::kCombatStand)}));
  // The flag is cleared when the lowering is queued, not when it has been played.
  EXPECT_EQ(state.blocking, 0);
}

TEST_F(AvatarInputTest, WalkingWhileBlockingLowersTheBlockAndTheWalkWaits) {
  enter_combat();
  state.blocking = 1;
  AvatarInput in = walking(kSouth);
  // The block is still held here, so it is the walk that brings it down. No step is in the plan
  // yet.
  in.block = 1;
  EXPECT_EQ(press(in), (Plan{at(a::kLowerBlock, kSouth), bare(a::kCombatStand)}));
  EXPECT_EQ(state.blocking, 0);
}

TEST_F(AvatarInputTest, NoBlockOutsideCombatOrWhileBusy) {
  AvatarInput block;
  block.block = 1;
  EXPECT_EQ(press(block), Plan{});
  enter_combat();
  // A pending stance is enough to make the Avatar busy, and the block is then refused even in
  // combat.
  state.queue.push_back({a::kCombatStand, std::nullopt});
  EXPECT_EQ(press(block), (Plan{at(a::kCombatStand, kSouth)}));
  EXPECT_EQ(state.blocking, 0);
}

TEST_F(AvatarInputTest, ACarefulPressTowardADropLooksDownThenTheNextStepsOver) {
  // At 31 past the floor's east edge the Avatar is still supported. The careful step of 4 takes it
  // to 35, where it is not.
  place({kFloorMax + 31, kStartY, kFloorTop});
  state = standing(kEast);
  const AvatarInput tap = with_careful(walking(kEast));
  EXPECT_EQ(press(tap), (Plan{at(a::kLookDown, kEast), at(a::kLookDown, kEast)}));
  ASSERT_TRUE(settle());
  EXPECT_EQ(avatar_at(), (WorldPoint{kFloorMax + 31, kStartY, kFloorTop}));
  // The look down leaves this mark, and it is what lets the next tap go over the edge instead of
  // looking again.
  EXPECT_EQ(state.ledge_ahead, 1);

  // Started unchecked, its first entry steps off the edge and the Avatar
  // is handed over to fall.
  press(tap);
  EXPECT_EQ(state.current_action, a::kCarefulStep);
  // The leave to step down holds for one step and is used up by it.
  EXPECT_EQ(state.step_down_allowed, 0);
  EXPECT_EQ(state.launch_pending, 1);
  EXPECT_EQ(avatar_at().x, kFloorMax + 35);
}

TEST_F(AvatarInputTest, AJumpWithNothingToLandOnAndTheWalkReleasedJumpsInPlace) {
  place({kFloorMax + 30, kStartY, kFloorTop});
  state = standing(kEast);
  AvatarInput jump;
  jump.jump = 1;
  EXPECT_EQ(press(jump), (Plan{at(a::kJumpInPlace, kEast), bare(a::kStand)}));
}

TEST_F(AvatarInputTest, AJumpInCombatModeIsNoJump) {
  enter_combat();
  AvatarInput jump;
  jump.jump = 1;
  EXPECT_EQ(press(jump), Plan{});
}

TEST_F(AvatarInputTest, KnockedDownTheAvatarIgnoresInputButKeepsTheWalkFlag) {
  state.down = 1;
  AvatarInput in = walking(kSouth);
  in.combat_toggle = 1;
  EXPECT_EQ(press(in), Plan{});
  // The flag follows the input even while down, so that a walk held throughout is not taken for a
  // fresh press later.
  EXPECT_EQ(state.walk_last_frame, 1);
  EXPECT_EQ(state.combat_mode, 0);
}

// The Avatar hanging from the east face of a platform whose top is 40
// above its feet, facing west, with nothing under it.
struct Hanging : Handling {
  static constexpr ItemNumber kPlatform = 310;
  static constexpr std::int32_t kPlatformEast = 1856;
  static constexpr std::int32_t kPlatformTop = 64;
  // 40 below the platform's top: 64 - 24.
  static constexpr std::int32_t kHangZ = 24;

  Hanging() {
    // The floor shape is 32 thick, so laid at 64 - 32 its top is at 64. Its stored x is its east
    // face.
    support::lay(g, g.world, kPlatform,
                 support::stored_at(kFloorShape, kPlatformEast, kFloorMax, kPlatformTop - 32));
    place({kPlatformEast + 32, kStartY, kHangZ});
    // Replaces the whole state, so the hanging flag and action have to be set after it.
    state = standing(kWest);
    state.hanging = 1;
    state.current_action = a::kHang;
  }
  // A floor under the hanging Avatar, its top 32.
  void lay_ground() {
    // Stored 256 further east, since a shape reaches west from its stored x; so it lies under the
    // Avatar, which is 32 east of the platform's face.
    support::lay(g, g.world, kPlatform + 1,
                 support::stored_at(kFloorShape, kPlatformEast + 256, kFloorMax));
  }
  // A climb that rises clear of the edge first, then steps onto the top.
  void climb_clear_of_the_edge() {
    auto actions = avatar_actions();
    // Five rises of 8 bring the Avatar from 24 to 64, level with the top, before the last entry
    // moves it west. Moving west any earlier would run into the platform.
    actions[a::kClimbUp] = action_spec(
        a::kClimbUp, {{.z = 8}, {.z = 8}, {.z = 8}, {.z = 8}, {.z = 8}, {.advance = 4}});
    set_actions(actions);
  }
};

class AvatarHanging : public ::testing::Test, public Hanging {};

TEST_F(AvatarHanging, WithoutInputItHoldsOnShowingTheHangingFrame) {
  AvatarInput in = walking(kWest);  // a held walk does nothing while hanging
  // Marks the walk as held since the last frame; a walk that stops being held would let go of the
  // edge.
  state.walk_last_frame = 1;
  run(in);
  EXPECT_EQ(state.hanging, 1);
  EXPECT_TRUE(acts::is_idle(state));
  EXPECT_EQ(avatar_frame(), frame_of(a::kHang, kWest, 0));
  EXPECT_EQ(avatar_at(), (WorldPoint{kPlatformEast + 32, kStartY, kHangZ}));
}

TEST_F(AvatarHanging, ReleasingTheWalkLetsGo) {
  state.walk_last_frame = 1;
  run({});
  EXPECT_EQ(state.hanging, 0);
  // Letting go does not move the Avatar down itself; it leaves a launch for the frame update to
  // turn into a fall.
  EXPECT_EQ(state.launch_pending, 1);
  EXPECT_EQ(state.current_action, a::kStand);
  EXPECT_EQ(state.current_direction, kWest);
  EXPECT_EQ(avatar_frame(), frame_of(a::kStand, kWest, 0));
}

TEST_F(AvatarHanging, GroundWithin8BelowEndsTheHang) {
  lay_ground();
  // The ground's top is at kFloorTop, so the gap is exactly 8, the largest that still ends the
  // hang. The Avatar then stands without a launch; with a gap of 9 it goes on hanging.
  place({kPlatformEast + 32, kStartY, kFloorTop + 8});
  run({});
  EXPECT_EQ(state.hanging, 0);
  EXPECT_EQ(state.launch_pending, 0);
  EXPECT_EQ(avatar_frame(), frame_of(a::kStand, kWest, 0));
}

TEST_F(AvatarHanging, GroundFurtherBelowKeepsItHanging) {
  lay_ground();
  place({kPlatformEast + 32, kStartY, kFloorTop + 9});
  run({});
  EXPECT_EQ(state.hanging, 1);
}

// One climbing rule with one climb animation. clear_climb swaps in the climb that rises fully
// before it moves forward.
struct ClimbCase {
  const char* name;
  bool classic;
  bool clear_climb;
  bool climbs;
};

TEST(AvatarHang, AJumpClimbsUpUnderEachRule) {
  const ClimbCase cases[] = {
      {"classic climbs whatever is in the way", true, false, true},
      {"enhanced refuses a climb through the edge", false, false, false},
      {"enhanced climbs clear of the edge onto the top", false, true, true},
  };
  AvatarInput jump;
  jump.jump = 1;
  for (const ClimbCase& c : cases) {
    Hanging h;
    // The classic rule starts the climb without checking its path; the other rule refuses it if
    // the path is blocked, and the Avatar keeps hanging.
    h.g.world.classic_climbing = c.classic ? 1 : 0;
    if (c.clear_climb) h.climb_clear_of_the_edge();
    h.press(jump);
    EXPECT_EQ(h.state.hanging, c.climbs ? 0 : 1) << c.name;
    if (c.climbs) {
      ASSERT_TRUE(h.state.running) << c.name;
      EXPECT_EQ(h.state.running->action, a::kClimbUp) << c.name;
      // Kind 0 is the report for a jump or climb, which the frame update turns into practice.
      EXPECT_EQ(h.state.exertion_kind, 0) << c.name;
    } else {
      EXPECT_EQ(plan_of(h.state), Plan{}) << c.name;
    }
  }
}

TEST_F(AvatarHanging, TheClearClimbEndsStandingOnThePlatform) {
  climb_clear_of_the_edge();
  AvatarInput jump;
  jump.jump = 1;
  run(jump);
  ASSERT_TRUE(settle());
  // The last entry's advance of 4 moves the Avatar 16 west, from 32 to 16 past the platform's
  // face, where the platform holds it up and no fall is due.
  EXPECT_EQ(avatar_at(), (WorldPoint{kPlatformEast + 16, kStartY, kPlatformTop}));
  EXPECT_EQ(state.launch_pending, 0);
}

}  // namespace
}  // namespace avatar_test
