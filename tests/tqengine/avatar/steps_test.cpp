// One step of the Avatar's running action and the end of an action:
// blocked steps, jumps, what a step shows and reports, the landing and
// support checks, and the glide drawn between steps.

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "tests/tqengine/avatar/playback_fixture.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;

// --- Blocked steps ------------------------------------------------------------

struct Blocked {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // The walk's action flags; bits 4 and 5 decide whether being blocked hurts.
  std::uint16_t flags;
  // Decides which stand is queued when nothing else waits.
  std::uint8_t combat_mode;
  std::optional<std::uint64_t> waiting;  // queued behind the walk
  std::deque<QueuedAction> queue;        // afterwards
  std::uint8_t hit;
};

class BlockedStep : public Playback, public ::testing::WithParamInterface<Blocked> {};

TEST_P(BlockedStep, EndsTheActionWhereTheAvatarStands) {
  const Blocked& c = GetParam();
  // Each advance of 2 moves 8 units, so the first entry reaches kStartY + 8 and the second would
  // go to kStartY + 16.
  change(a::kWalk,
         action_spec(a::kWalk, {{.advance = 2}, {.advance = 2}, {.advance = 2}}, c.flags));
  state.combat_mode = c.combat_mode;
  queue(a::kWalk, kSouth);
  if (c.waiting) queue(*c.waiting);
  start();
  // The second step south runs into it.
  post(400, kStartX, kStartY + 40);

  play(1.0f);
  // The first step stays done and the blocked one leaves no trace: position and frame are those of
  // entry 0.
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX, kStartY + 8, kFloorTop}));
  EXPECT_EQ(world::find(g.world, acts::kAvatar)->stored.frame, frame_of(a::kWalk, kSouth, 0));
  EXPECT_EQ(state.current_action, a::kBlockedStep);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.step_motion_active, 0u);
  // What follows is only queued here; the blocked step does not start it.
  EXPECT_EQ(state.queue, c.queue);
  EXPECT_EQ(state.hit_pending, c.hit);
  // The Avatar still has the floor underfoot, so being blocked does not make it fall.
  EXPECT_EQ(state.launch_pending, 0);
}

// Without either bit a waiting action is kept, and a stand is queued only if none waits. With a
// bit set the queue ends up empty: the waiting turn is dropped and no stand takes its place. Bit 5
// wins over bit 4.
INSTANTIATE_TEST_SUITE_P(
    Playback, BlockedStep,
    ::testing::Values(
        Blocked{"StandsWhenNothingWaits", 0, 0, {}, {{a::kStand, {}}}, hit_pending::kNone},
        Blocked{"StandsInCombat", 0, 1, {}, {{a::kCombatStand, {}}}, hit_pending::kNone},
        Blocked{
            "LeavesTheWaitingAction", 0, 0, a::kTurnLeft, {{a::kTurnLeft, {}}}, hit_pending::kNone},
        Blocked{"MaybeHurtsWithBit4", 0x10, 0, a::kTurnLeft, {}, hit_pending::kMaybe},
        Blocked{"SurelyHurtsWithBit5", 0x20, 0, a::kTurnLeft, {}, hit_pending::kSure},
        Blocked{"SurelyHurtsWithBoth", 0x30, 0, {}, {}, hit_pending::kSure}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, BlockedStepOverNothingSetsTheAvatarFalling) {
  // In the air, a combat step into the post is blocked at once.
  place({kStartX, kStartY, kFloorTop + 8});
  post(400, kStartX, kStartY + 40);
  // Set beforehand so that the test can see the fall clear it.
  state.step_down_allowed = 1;
  state.queue.push_back({a::kStepForward, kSouth});
  change(a::kStepForward, action_spec(a::kStepForward, {{.advance = 4}}));
  play(0);
  EXPECT_EQ(state.current_action, a::kBlockedStep);
  EXPECT_EQ(state.launch_pending, 1);
  EXPECT_EQ(state.step_down_allowed, 0);
}

// --- Jumps --------------------------------------------------------------------

TEST_F(Playback, JumpWithNothingAheadGoesOnInPlaceWithFlagBit3) {
  // Out then back: the way back would find ground, but a stuck jump stays.
  const WorldPoint edge{1560, 1400, 0};  // 8 units over the ground's east edge
  for (const bool goes_on : {true, false}) {
    change(a::kRunningJump,
           action_spec(a::kRunningJump, {{.advance = 4}, {.advance = -4}}, goes_on ? 0x08 : 0));
    // A fresh state for each pass, so that the stuck jump of the first does not carry into the
    // second.
    state = standing(kEast);
    place(edge);
    queue(a::kRunningJump, kEast);
    play(0);
    EXPECT_EQ(avatar_at(), edge) << goes_on;
    if (!goes_on) {
      EXPECT_EQ(state.current_action, a::kBlockedStep);
      continue;
    }
    ASSERT_TRUE(state.running);
    EXPECT_EQ(state.running->stuck, 1);
    // The entry counts as played although the Avatar did not move.
    EXPECT_EQ(state.running->position, 1u);
    play(kTick);
    // The second entry leads back west over the ground, yet once stuck the jump plays its
    // remaining entries without moving.
    EXPECT_EQ(avatar_at(), edge);
    EXPECT_EQ(state.running->position, 2u);
  }
}

struct Aimed {
  std::int32_t start_z;
  std::int32_t target_z;
  // From 32 to 48 the difference is 16, and 16 / 3 gives 5: after 48 the seventh entry makes 48 -
  // 8 + 5 = 45 and the eighth 42. From 64 to 56 it is -8 / 3 = -2, so 80 goes to 70 and 60. The
  // last height need not equal target_z.
  std::vector<std::int32_t> heights;  // after each entry
};

class JumpToPoint : public Playback, public ::testing::WithParamInterface<Aimed> {};

TEST_P(JumpToPoint, SpreadsTheWayAndTheClimbOverTheEntries) {
  const Aimed& c = GetParam();
  place({kStartX, kStartY, c.start_z});
  state.jump_target_set = 1;
  state.jump_target = {kStartX + 128, kStartY, c.target_z};
  queue(a::kJumpToPoint, kEast);
  start();
  ASSERT_TRUE(state.running);
  // Starting the jump uses up the target, so a later jump needs a new one.
  EXPECT_EQ(state.jump_target_set, 0u);
  EXPECT_EQ(state.running->target_jump, 1u);
  // The sum of the entries' own distances, 8 * 8, not the 128 units to the target. An entry covers
  // its share of the way: 128 * 8 / 64 = 16.
  EXPECT_EQ(state.running->total_distance, 64);
  EXPECT_EQ(state.running->height_difference, c.target_z - c.start_z);

  // Eight entries of 8 units each take the Avatar 128 units: 16 each.
  for (std::size_t k = 0; k < c.heights.size(); ++k) {
    // The first entry is due as soon as the action has started; each later one needs a tick.
    play(k == 0 ? 0 : kTick);
    EXPECT_EQ(avatar_at(),
              (WorldPoint{kStartX + 16 * static_cast<std::int32_t>(k + 1), kStartY, c.heights[k]}))
        << k;
  }
}

// The fixture's jump climbs 8 for three entries, keeps level for two and
// comes down 8 for three; from the seventh entry on it adds the height
// difference over n - 5 = 3 entries, truncated toward zero.
INSTANTIATE_TEST_SUITE_P(Playback, JumpToPoint,
                         ::testing::Values(Aimed{32, 48, {40, 48, 56, 56, 56, 48, 45, 42}},
                                           Aimed{64, 56, {72, 80, 88, 88, 88, 80, 70, 60}}));

TEST_F(Playback, JumpWithoutATargetMovesAlongItsDirection) {
  queue(a::kJumpToPoint, kEast);
  start();
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->target_jump, 0u);
  play(0);
  // Without a target the entry moves its own 8 units, not a share of some way.
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX + 8, kStartY, kFloorTop + 8}));
}

// --- Steps --------------------------------------------------------------------

TEST_F(Playback, StepShowsTheEntryWithItsMirrorBitAndPose) {
  // Bit 0x20 of an entry's low_flags becomes the item's mirrored flag; the first entry leaves it
  // clear.
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 2}, {.advance = 2, .low_flags = 0x20}}));
  queue(a::kWalk, kSouth);
  play(0);
  const Item* me = world::find(g.world, acts::kAvatar);
  EXPECT_EQ(me->stored.frame, frame_of(a::kWalk, kSouth, 0));
  EXPECT_EQ(me->stored.flags & itemflag::kMirrored, 0);
  play(kTick);
  me = world::find(g.world, acts::kAvatar);
  EXPECT_EQ(me->stored.frame, frame_of(a::kWalk, kSouth, 1));
  EXPECT_EQ(me->stored.flags & itemflag::kMirrored, itemflag::kMirrored);
  EXPECT_EQ(state.pose_action, a::kWalk);
  EXPECT_EQ(state.pose_index, 1u);
}

TEST_F(Playback, AttackEntryReportsItsReachUntilAnAttackLanded) {
  for (const std::uint8_t landed : {0, 1}) {
    state = standing(kEast);
    queue(a::kSwing, kEast);
    play(0);
    ASSERT_TRUE(state.running);
    // Set between the first entry and the second, which is the one that attacks. Once a blow has
    // landed, the same action must not report another.
    state.running->attack_landed = landed;
    play(kTick);
    EXPECT_EQ(state.attack_pending, landed ? 0u : 1u);
    EXPECT_EQ(state.attack_direction, landed ? 0u : kEast);
    EXPECT_EQ(state.attack_reach, landed ? 0u : 2u);
  }
}

TEST_F(Playback, DrawingAWeaponSoundsOnlyWithOneWorn) {
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 2, .sound = 9}}));
  // A sword worn in the weapon slot.
  constexpr std::uint32_t kSword = 5;
  // The bare pass comes first, because the sword stays in the world once it is put there.
  for (const bool worn : {false, true}) {
    state = standing(kSouth);
    if (worn) {
      g.data->shape_info[kSword].body_slot = 6;
      support::put(g, g.world, acts::kAvatar, support::stored_at(kSword, 0, 0, 0, itemflag::kWorn));
    }
    g.world.rng.state = 7;
    // A twin generator with the same seed, advanced only where the game should draw a number.
    XorShift32 expected{7};
    queue(a::kWalk, kSouth);
    queue(a::kDrawWeapon);
    play(1.0f);
    std::vector<AvatarState::Sound> sounds{{9, 2}};
    // The low bit of one random number picks sound 81 or 82.
    if (worn) sounds.push_back({static_cast<std::uint16_t>(81 + (expected.next() & 1)), 2});
    EXPECT_EQ(state.sounds, sounds) << worn;
    // Without a weapon the state must still be 7: a needless draw would shift every later random
    // result.
    EXPECT_EQ(g.world.rng.state, expected.state) << worn;
  }
}

// --- The end of an action -----------------------------------------------------

TEST_F(Playback, TwoHalfActionFlipsTheHalfToggleWhenItEnds) {
  // Flag bit 0 marks the action as having two halves; each end swaps the toggle, so two walks
  // bring it back to 0.
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 2}, {.advance = 2}}, 0x01));
  queue(a::kWalk, kSouth);
  play(1.0f);
  EXPECT_EQ(state.half_toggle, 1);
  queue(a::kWalk, kSouth);
  play(1.0f);
  EXPECT_EQ(state.half_toggle, 0);
}

TEST_F(Playback, GettingUpEndsLyingDown) {
  state.down = 1;
  queue(a::kFallDown);
  play(1.0f);
  // The end of the fall itself leaves the Avatar down.
  EXPECT_EQ(state.down, 1);
  queue(a::kGetUp);
  play(1.0f);
  EXPECT_EQ(state.down, 0);
}

struct Ending {
  std::uint8_t classic;
  std::int32_t x;
  bool falls;
};

class ActionEnd : public Playback, public ::testing::WithParamInterface<Ending> {};

// Support is checked as the stand ends, before the waiting turn may begin. With only the western
// half supported, both western corners hold, but each diagonal pair also needs an eastern one, so
// the classic rule lets the Avatar fall.
TEST_P(ActionEnd, UnderClassicClimbingNeedsADiagonalPairUnderfoot) {
  const Ending& c = GetParam();
  g.world.classic_climbing = c.classic;
  place({c.x, kStartY, kFloorTop});
  queue(a::kStand);
  queue(a::kTurnLeft);
  play(1.0f);
  EXPECT_EQ(state.launch_pending, c.falls ? 1 : 0);
  // A fall leaves the ended stand as the current action, and the turn does not begin.
  EXPECT_EQ(state.current_action, c.falls ? a::kStand : a::kTurnLeft);
  EXPECT_EQ(state.just_ended, c.falls ? 0u : 1u);
}

// At x 1296 only the western half of the footprint is over the floor.
INSTANTIATE_TEST_SUITE_P(Playback, ActionEnd,
                         ::testing::Values(Ending{0, kStartX, false}, Ending{1, kStartX, false},
                                           Ending{0, 1296, false}, Ending{1, 1296, true}));

TEST_F(Playback, SupportCheckAfterTheFrameLaunchesUnlessHanging) {
  for (const std::uint8_t hanging : {0, 1}) {
    state = standing(kSouth);
    place({kStartX, kStartY, kFloorTop + 8});
    state.support_check = 1;
    state.hanging = hanging;
    play(0);
    // The request is used up in both cases, even when hanging prevents the launch.
    EXPECT_EQ(state.support_check, 0);
    EXPECT_EQ(state.launch_pending, hanging ? 0 : 1);
  }
}

// --- The glide ------------------------------------------------------------------

struct Glide {
  const char* name;
  WorldPoint from;
  // Time already spent on the glide; a negative value means that the step is not yet due.
  float elapsed;
  float duration;
  // Time added by the call under test.
  float t;
  bool moved_away;  // something else moved the Avatar
  DrawOffset offset;
  // Whether the glide goes on; it may do so with a zero offset, as the climb shows.
  bool active;
};

class GlideStep : public Playback, public ::testing::WithParamInterface<Glide> {};

TEST_P(GlideStep, DrawsTheAvatarBackTowardWhereTheStepBegan) {
  const Glide& c = GetParam();
  state.step_motion_active = 1;
  state.step_motion = {c.from, kStart, c.elapsed, c.duration};
  // One unit away from the glide's end point is enough to end it.
  if (c.moved_away) place({kStartX + 1, kStartY, kFloorTop});
  // An offset left over from before: the result says whether it changed.
  g.world.smooth_move = {1, acts::kAvatar, 5, 5, 5};

  EXPECT_TRUE(acts::smooth_step(state, g.world, c.t));
  EXPECT_EQ(offset(), c.offset);
  // A zero offset is stored as no offset at all, even while the glide is still active.
  EXPECT_EQ(g.world.smooth_move.present, c.offset == DrawOffset{} ? 0u : 1u);
  EXPECT_EQ(state.step_motion_active, c.active ? 1u : 0u);
  // No time passes and the offset is already in place, so the second call reports no change.
  EXPECT_FALSE(acts::smooth_step(state, g.world, 0));
}

// NaN compares false with every number, so a plain test for time being up would let such a glide
// run on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr WorldPoint kWest8{kStartX - 8, kStartY, kFloorTop};
// An odd distance, so that halfway falls on -2.5 and shows the rounding to -3.
constexpr WorldPoint kWest5{kStartX - 5, kStartY, kFloorTop};

// The offset is the way back to the start times the share of time left: 8 units west at half time
// gives -4. Height is not blended: a step down keeps its full 8 until the end, and a climb shows 0
// from the beginning.
INSTANTIATE_TEST_SUITE_P(
    Playback, GlideStep,
    ::testing::Values(
        Glide{"AtTheStart", kWest8, 0, kTick, 0, false, {-8, 0, 0}, true},
        Glide{"Halfway", kWest8, 0, kTick, kTick / 2, false, {-4, 0, 0}, true},
        Glide{"LateStepStartsIn", kWest8, kTick / 2, kTick, 0, false, {-4, 0, 0}, true},
        Glide{"NotYetDueKeepsTheWholeWay", kWest8, -kTick, kTick, 0, false, {-8, 0, 0}, true},
        Glide{"RoundsHalfAwayFromZero", kWest5, 0, kTick, kTick / 2, false, {-3, 0, 0}, true},
        Glide{"StepDownDrawnHighUntilItsTimeIsUp",
              {kStartX, kStartY - 8, kFloorTop + 8},
              0,
              kTick,
              kTick / 2,
              false,
              {0, -4, 8},
              true},
        Glide{"ClimbDrawnAtTheTop",
              {kStartX, kStartY, kFloorTop - 8},
              0,
              kTick,
              0,
              false,
              {0, 0, 0},
              true},
        Glide{"EndsWhenItsTimeIsUp", kWest8, 0, kTick, kTick, false, {}, false},
        Glide{"EndsWithoutDuration", kWest8, 0, 0, 0, false, {}, false},
        Glide{"EndsWhenTheAvatarWasMoved", kWest8, 0, kTick, 0, true, {}, false},
        Glide{"EndsOnANaNTime", kWest8, 0, kTick, kNaN, false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, GlideOffsetsSaturateAtTheIntegerRange) {
  state.step_motion_active = 1;
  // The distance back is -(2^32 - 1), which does not fit 32 bits and must stop at the minimum
  // instead of wrapping to 1.
  state.step_motion = {{std::numeric_limits<std::int32_t>::min(), kStartY, kFloorTop},
                       {std::numeric_limits<std::int32_t>::max(), kStartY, kFloorTop},
                       0,
                       kTick};
  // The Avatar has to stand at the glide's end point, or the glide would end as moved away.
  place(state.step_motion.to);
  acts::smooth_step(state, g.world, 0);
  EXPECT_EQ(offset().dx, std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace avatar_test
