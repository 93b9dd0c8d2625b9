// Playing the Avatar's queued actions: what a blocked move starts instead,
// walking off edges, landings, and the steps of a frame against real time.

#include <string>

#include "tests/tqengine/avatar/playback_fixture.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;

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

}  // namespace
}  // namespace avatar_test
