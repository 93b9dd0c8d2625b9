// Playing the Avatar's queued actions: what a blocked move starts instead,
// the steps of a frame against real time, walking off edges, landings,
// blocked steps and the glide drawn between steps.

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/acts/playback.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;

constexpr float kTick = 1.0f / 30;
constexpr WorldPoint kStart{kStartX, kStartY, kFloorTop};

class Playback : public AvatarWorld {
 protected:
  // A 32 x 32 x 40 solid post standing on the floor, its high corner at
  // (x, y).
  void post(ItemNumber n, std::int32_t x, std::int32_t y) {
    support::lay(g, g.world, n, support::stored_at(kAvatarShape, x, y, kFloorTop));
  }
  void queue(std::uint64_t action, std::optional<std::uint64_t> direction = std::nullopt) {
    state.queue.push_back({action, direction});
  }
  void start() { acts::start_next(state, d(), g.world); }
  bool play(float dt = kTick) { return acts::play_frame(state, d(), g.world, dt); }
  // Replaces one action of the Avatar's, keeping earlier replacements.
  void change(std::uint64_t action, const support::ActionSpec& spec) {
    specs_[action] = spec;
    set_actions(specs_);
  }
  DrawOffset offset() const { return actors::draw_offset(g.world, acts::kAvatar); }

 private:
  std::map<std::uint64_t, support::ActionSpec> specs_ = avatar_actions();
};

// --- What a queued move starts as -------------------------------------------

// Posts around the Avatar at (1152, 1152), whose footprint is x and y
// 1120..1152; every move here is one step of 32 units.
constexpr std::int32_t kAhead[2] = {1152, 1100};      // in the way north
constexpr std::int32_t kEastSide[2] = {1184, 1152};   // beside, east
constexpr std::int32_t kWestSide[2] = {1120, 1152};   // beside, west
constexpr std::int32_t kNorthEast[2] = {1184, 1120};  // where a step north-east ends
constexpr std::int32_t kNorthWest[2] = {1120, 1120};  // where a step north-west ends
// Over the ends of the turned steps and of the 16- and 32-unit sidesteps,
// but clear of the ends of the 48-unit ones.
constexpr std::int32_t kNorthEastNear[2] = {1168, 1120};
constexpr std::int32_t kNorthWestNear[2] = {1136, 1120};

struct Fallback {
  const char* name;
  std::vector<const std::int32_t*> posts;
  std::uint64_t queued;
  std::uint64_t action;
  std::uint64_t direction;
  std::int32_t moved_x;  // how far a sidestep moved the Avatar
};

class BlockedMove : public Playback, public ::testing::WithParamInterface<Fallback> {};

TEST_P(BlockedMove, StartsTheFirstWayRoundInOrder) {
  const Fallback& c = GetParam();
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 8}}));
  change(a::kCarefulStep, action_spec(a::kCarefulStep, {{.advance = 8}}));
  ItemNumber n = 400;
  for (const std::int32_t* p : c.posts) post(n++, p[0], p[1]);

  queue(c.queued, kNorth);
  start();

  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->action, c.action);
  EXPECT_EQ(state.running->direction, c.direction);
  EXPECT_EQ(state.facing, c.direction);
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX + c.moved_x, kStartY, kFloorTop}));
  EXPECT_EQ(state.displaced, c.moved_x != 0 ? 1u : 0u);
  if (c.moved_x != 0) EXPECT_EQ(state.before, kStart);
}

INSTANTIATE_TEST_SUITE_P(
    Playback, BlockedMove,
    ::testing::Values(
        // A walk steps aside 16 then 32 units, the west side first, before
        // it turns; a careful step turns 45 degrees first, right before left.
        Fallback{"WalkStepsAsideBeforeTurning", {kAhead}, a::kWalk, a::kWalk, kNorth, -32},
        Fallback{"CarefulTurnsRightFirst", {kAhead}, a::kCarefulStep, a::kCarefulStep, 1, 0},
        Fallback{"CarefulTurnsLeftWhenRightIsBlocked",
                 {kAhead, kNorthEast},
                 a::kCarefulStep,
                 a::kCarefulStep,
                 7,
                 0},
        Fallback{"WalkTurnsWhenNoSidestepIsFree",
                 {kAhead, kEastSide, kWestSide},
                 a::kWalk,
                 a::kWalk,
                 1,
                 0},
        Fallback{"WalkTurnsLeftWhenRightIsBlocked",
                 {kAhead, kEastSide, kWestSide, kNorthEast},
                 a::kWalk,
                 a::kWalk,
                 7,
                 0},
        Fallback{"WalkStepsAsideFurthestLast",
                 {kAhead, kNorthEastNear, kNorthWestNear},
                 a::kWalk,
                 a::kWalk,
                 kNorth,
                 -48},
        Fallback{"CarefulStandsWhenEveryWayIsBlocked",
                 {kAhead, kNorthEast, kNorthWest},
                 a::kCarefulStep,
                 a::kStand,
                 kNorth,
                 0},
        Fallback{"CarefulStepsAsideFurthestLast",
                 {kAhead, kNorthEastNear, kNorthWestNear},
                 a::kCarefulStep,
                 a::kCarefulStep,
                 kNorth,
                 -48}),
    [](const auto& info) { return std::string(info.param.name); });

// Near the wall along y 1024: a run goes 64 north, a walk 32, a careful
// step 8; the wall spans the floor, so no way round helps.
struct Slower {
  std::int32_t y;
  std::uint64_t queued;
  std::uint64_t started;
};

class SlowerMode : public Playback, public ::testing::WithParamInterface<Slower> {};

TEST_P(SlowerMode, FallsBackRunWalkCarefulThenStands) {
  const Slower& c = GetParam();
  place({kStartX, c.y, kFloorTop});
  queue(c.queued, kNorth);
  start();
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->action, c.started);
  EXPECT_EQ(state.running->direction, kNorth);
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX, c.y, kFloorTop}));
  EXPECT_EQ(state.displaced, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Playback, SlowerMode,
    ::testing::Values(Slower{1120, a::kRun, a::kRun}, Slower{1088, a::kRun, a::kWalk},
                      Slower{1072, a::kRun, a::kCarefulStep},
                      Slower{1072, a::kWalk, a::kCarefulStep}, Slower{1056, a::kRun, a::kStand},
                      Slower{1056, a::kWalk, a::kStand}, Slower{1056, a::kCarefulStep, a::kStand}));

TEST_F(Playback, FirstStepAfterASidestepGlidesFromWhereTheAvatarStood) {
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 8}, {.advance = 8}}));
  post(400, kAhead[0], kAhead[1]);
  queue(a::kWalk, kNorth);
  start();
  ASSERT_EQ(avatar_at(), (WorldPoint{kStartX - 32, kStartY, kFloorTop}));

  play(0);
  const WorldPoint first{kStartX - 32, kStartY - 32, kFloorTop};
  EXPECT_EQ(avatar_at(), first);
  EXPECT_EQ(state.step_motion.from, kStart);
  EXPECT_EQ(state.step_motion.to, first);
  EXPECT_EQ(offset(), (DrawOffset{32, 32, 0}));
  EXPECT_EQ(state.displaced, 0u);

  // The next step glides from the first one's end.
  play(kTick);
  EXPECT_EQ(state.step_motion.from, first);
}

TEST_F(Playback, CarefulStepAfterTheLookDownStartsWithoutChecks) {
  // The floor goes on east of the edge north of y 1120 only: a careful
  // step north-east stays on it.
  support::lay(g, g.world, 410, support::stored_at(kFloorShape, 1536, 1120, 0));
  place({kFloorMax + 28, kStartY, kFloorTop});
  queue(a::kCarefulStep, kEast);
  start();
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->direction, 1u);

  state = standing(kEast);
  state.step_down_allowed = 1;
  queue(a::kCarefulStep, kEast);
  start();
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->action, a::kCarefulStep);
  EXPECT_EQ(state.running->direction, kEast);
  EXPECT_EQ(state.step_down_allowed, 0);
}

// --- Walking off an edge ----------------------------------------------------

struct Edge {
  std::uint64_t queued;
  std::int32_t launch_x;
};

class OffTheEdge : public Playback, public ::testing::WithParamInterface<Edge> {};

TEST_P(OffTheEdge, StartsAnywayAndLaunchesWithTheStepsOffset) {
  const Edge& c = GetParam();
  // 4 units of the footprint still on the floor: even a careful step drops.
  const WorldPoint at{kFloorMax + 28, kStartY, kFloorTop};
  place(at);
  queue(c.queued, kEast);
  queue(a::kStand);
  start();
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->action, c.queued);

  EXPECT_TRUE(play(0));
  EXPECT_EQ(state.launch_pending, 1);
  EXPECT_EQ(state.launch, (WorldPoint{c.launch_x, 0, 0}));
  // Shown at the step's place in the air, the action and the queue gone.
  EXPECT_EQ(avatar_at(), (WorldPoint{at.x + c.launch_x, at.y, kFloorTop}));
  EXPECT_EQ(world::find(g.world, acts::kAvatar)->stored.frame, frame_of(c.queued, kEast, 0));
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(state.queue.empty());
  EXPECT_EQ(state.step_motion_active, 0u);
}

INSTANTIATE_TEST_SUITE_P(Playback, OffTheEdge,
                         ::testing::Values(Edge{a::kWalk, 8}, Edge{a::kRun, 16}));

// --- Landings ---------------------------------------------------------------

struct Landing {
  std::uint64_t action;
  std::int32_t above;  // how far above the floor the action ends
  bool lands;
};

class LandingAction : public Playback, public ::testing::WithParamInterface<Landing> {};

TEST_P(LandingAction, SnapsOntoTheSurfaceWithin16ElseFalls) {
  const Landing& c = GetParam();
  place({kStartX, kStartY, kFloorTop + c.above});
  queue(c.action, kSouth);
  queue(a::kStand);
  play(1.0f);

  if (c.lands) {
    EXPECT_EQ(avatar_at().z, kFloorTop);
    EXPECT_EQ(state.launch_pending, 0);
    EXPECT_EQ(state.current_action, a::kStand);  // went on in the same frame
  } else {
    EXPECT_EQ(avatar_at().z, kFloorTop + c.above);
    EXPECT_EQ(state.launch_pending, 1);
    EXPECT_EQ(state.launch, (WorldPoint{}));
    EXPECT_EQ(state.current_action, c.action);
    EXPECT_FALSE(state.running);
    EXPECT_TRUE(state.queue.empty());
    EXPECT_EQ(state.just_ended, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Playback, LandingAction,
    ::testing::Values(Landing{a::kFirstJump, 0, true}, Landing{a::kFirstJump, 16, true},
                      Landing{a::kFirstJump, 17, false}, Landing{a::kLastJump, 40, false},
                      Landing{a::kJumpInPlace, 8, true}, Landing{a::kJumpInPlace, 24, false}));

// --- Time ---------------------------------------------------------------------

TEST_F(Playback, RepeatByteOnePlaysTwoStepsInATenthOfASecond) {
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 2}, {.advance = 2}, {.advance = 2}}, 0, 1));
  queue(a::kWalk, kSouth);
  start();
  ASSERT_TRUE(state.running);
  EXPECT_NEAR(state.running->frame_time, 1.0f / 15, 1e-7);
  EXPECT_EQ(state.running->time_into_frame, 0.0f);

  EXPECT_TRUE(play(0.1f));
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->position, 2u);
  EXPECT_NEAR(state.running->time_into_frame, 1.0f / 30, 1e-6);
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX, kStartY + 16, kFloorTop}));
  // The second step was late by a thirtieth: its glide starts that far in.
  EXPECT_NEAR(state.step_motion.elapsed, 1.0f / 30, 1e-6);
}

TEST_F(Playback, AnActionEndingInTheLoopHandsItsTimeToTheNext) {
  change(a::kStand, action_spec(a::kStand, {{}}, 0, 1));
  change(a::kWalk, action_spec(a::kWalk, {{.advance = 2}, {.advance = 2}}, 0, 1));
  queue(a::kStand);
  queue(a::kWalk, kSouth);
  play(0.1f);

  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->action, a::kWalk);
  EXPECT_EQ(state.running->position, 1u);
  EXPECT_NEAR(state.running->time_into_frame, 1.0f / 30, 1e-6);
  EXPECT_EQ(state.just_ended, 0u);
}

TEST_F(Playback, IdleAfterTheLastActionKeepsTheLeftoverTime) {
  queue(a::kStand);
  play(0.05f);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.just_ended, 1u);
  EXPECT_NEAR(state.leftover, kTick - 0.05f, 1e-6);
}

}  // namespace
}  // namespace avatar_test

namespace avatar_test {
namespace {

// --- Blocked steps ------------------------------------------------------------

struct Blocked {
  const char* name;
  std::uint16_t flags;
  std::uint8_t combat_mode;
  std::optional<std::uint64_t> waiting;  // queued behind the walk
  std::deque<QueuedAction> queue;        // afterwards
  std::uint8_t hit;
};

class BlockedStep : public Playback, public ::testing::WithParamInterface<Blocked> {};

TEST_P(BlockedStep, EndsTheActionWhereTheAvatarStands) {
  const Blocked& c = GetParam();
  change(a::kWalk,
         action_spec(a::kWalk, {{.advance = 2}, {.advance = 2}, {.advance = 2}}, c.flags));
  state.combat_mode = c.combat_mode;
  queue(a::kWalk, kSouth);
  if (c.waiting) queue(*c.waiting);
  start();
  // The second step south runs into it.
  post(400, kStartX, kStartY + 40);

  play(1.0f);
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX, kStartY + 8, kFloorTop}));
  EXPECT_EQ(world::find(g.world, acts::kAvatar)->stored.frame, frame_of(a::kWalk, kSouth, 0));
  EXPECT_EQ(state.current_action, a::kBlockedStep);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.step_motion_active, 0u);
  EXPECT_EQ(state.queue, c.queue);
  EXPECT_EQ(state.hit_pending, c.hit);
  EXPECT_EQ(state.launch_pending, 0);
}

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
    EXPECT_EQ(state.running->position, 1u);
    play(kTick);
    EXPECT_EQ(avatar_at(), edge);
    EXPECT_EQ(state.running->position, 2u);
  }
}

struct Aimed {
  std::int32_t start_z;
  std::int32_t target_z;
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
  EXPECT_EQ(state.jump_target_set, 0u);
  EXPECT_EQ(state.running->target_jump, 1u);
  EXPECT_EQ(state.running->total_distance, 64);
  EXPECT_EQ(state.running->height_difference, c.target_z - c.start_z);

  // Eight entries of 8 units each take the Avatar 128 units: 16 each.
  for (std::size_t k = 0; k < c.heights.size(); ++k) {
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
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX + 8, kStartY, kFloorTop + 8}));
}

// --- Starting -----------------------------------------------------------------

TEST_F(Playback, StartingReportsThePracticeOfAttacksJumpsAndClimbs) {
  struct Row {
    std::uint64_t action;
    std::int32_t kind;
    std::int32_t value;
  };
  for (const Row& r : {Row{a::kSwing, 1, 7}, Row{a::kKick, 1, 58}, Row{a::kClimbUp, 0, 3},
                       Row{a::kFirstJump, 0, 0}, Row{a::kLastJump, 0, 7},
                       Row{a::kJumpInPlace, -1, 0}, Row{a::kStand, -1, 0}}) {
    state = standing(kSouth);
    queue(r.action);
    start();
    ASSERT_TRUE(state.running) << r.action;
    EXPECT_EQ(state.exertion_kind, r.kind) << r.action;
    EXPECT_EQ(state.exertion_value, r.value) << r.action;
  }
}

TEST_F(Playback, EntriesThatCannotStartAreDropped) {
  auto specs = avatar_actions();
  specs.erase(a::kRecoil);
  set_actions(specs);
  queue(a::kRecoil);
  queue(70);               // past the table's actions
  queue(a::kTurnLeft, 9);  // directions wrap
  start();
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->action, a::kTurnLeft);
  EXPECT_EQ(state.running->direction, 1u);
  EXPECT_EQ(state.facing, 1u);
  EXPECT_TRUE(state.queue.empty());
}

TEST_F(Playback, WithoutTheAvatarEveryEntryAndTheRunningActionGo) {
  queue(a::kStand);
  start();
  ASSERT_TRUE(state.running);
  world::remove_item(g.world, acts::kAvatar);
  queue(a::kWalk, kSouth);
  EXPECT_FALSE(play(0.5f));
  EXPECT_FALSE(state.running);
  queue(a::kWalk, kSouth);
  queue(a::kStand);
  start();
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(state.queue.empty());
}

// --- Steps --------------------------------------------------------------------

TEST_F(Playback, StepShowsTheEntryWithItsMirrorBitAndPose) {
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
  for (const bool worn : {false, true}) {
    state = standing(kSouth);
    if (worn) {
      g.data->shape_info[kSword].body_slot = 6;
      support::put(g, g.world, acts::kAvatar, support::stored_at(kSword, 0, 0, 0, itemflag::kWorn));
    }
    g.world.rng.state = 7;
    XorShift32 expected{7};
    queue(a::kWalk, kSouth);
    queue(a::kDrawWeapon);
    play(1.0f);
    std::vector<AvatarState::Sound> sounds{{9, 2}};
    if (worn) sounds.push_back({static_cast<std::uint16_t>(81 + (expected.next() & 1)), 2});
    EXPECT_EQ(state.sounds, sounds) << worn;
    EXPECT_EQ(g.world.rng.state, expected.state) << worn;
  }
}

// --- The end of an action -----------------------------------------------------

TEST_F(Playback, TwoHalfActionFlipsTheHalfToggleWhenItEnds) {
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

TEST_P(ActionEnd, UnderClassicClimbingNeedsADiagonalPairUnderfoot) {
  const Ending& c = GetParam();
  g.world.classic_climbing = c.classic;
  place({c.x, kStartY, kFloorTop});
  queue(a::kStand);
  queue(a::kTurnLeft);
  play(1.0f);
  EXPECT_EQ(state.launch_pending, c.falls ? 1 : 0);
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
    EXPECT_EQ(state.support_check, 0);
    EXPECT_EQ(state.launch_pending, hanging ? 0 : 1);
  }
}

}  // namespace
}  // namespace avatar_test

namespace avatar_test {
namespace {

// --- The glide ------------------------------------------------------------------

struct Glide {
  const char* name;
  WorldPoint from;
  float elapsed;
  float duration;
  float t;
  bool moved_away;  // something else moved the Avatar
  DrawOffset offset;
  bool active;
};

class GlideStep : public Playback, public ::testing::WithParamInterface<Glide> {};

TEST_P(GlideStep, DrawsTheAvatarBackTowardWhereTheStepBegan) {
  const Glide& c = GetParam();
  state.step_motion_active = 1;
  state.step_motion = {c.from, kStart, c.elapsed, c.duration};
  if (c.moved_away) place({kStartX + 1, kStartY, kFloorTop});
  // An offset left over from before: the result says whether it changed.
  g.world.smooth_move = {1, acts::kAvatar, 5, 5, 5};

  EXPECT_TRUE(acts::smooth_step(state, g.world, c.t));
  EXPECT_EQ(offset(), c.offset);
  EXPECT_EQ(g.world.smooth_move.present, c.offset == DrawOffset{} ? 0u : 1u);
  EXPECT_EQ(state.step_motion_active, c.active ? 1u : 0u);
  EXPECT_FALSE(acts::smooth_step(state, g.world, 0));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr WorldPoint kWest8{kStartX - 8, kStartY, kFloorTop};
constexpr WorldPoint kWest5{kStartX - 5, kStartY, kFloorTop};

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
  state.step_motion = {{std::numeric_limits<std::int32_t>::min(), kStartY, kFloorTop},
                       {std::numeric_limits<std::int32_t>::max(), kStartY, kFloorTop},
                       0,
                       kTick};
  place(state.step_motion.to);
  acts::smooth_step(state, g.world, 0);
  EXPECT_EQ(offset().dx, std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace avatar_test
