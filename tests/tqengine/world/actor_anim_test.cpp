/*
 * Checks an actor's animation from its start to its end: the list of steps built for an action,
 * the step shown at once by the start, the later steps taken by the tick's pass, and what a
 * finish, a stop or a blocked step leaves behind. Most tests start an action on the fixture's
 * walker, call tick() for as long as the steps last, then read the item's record and the World's
 * lists. Since the start already takes the first step, positions and frames run one step ahead of
 * the steps the pass has taken. Records and lists are sometimes set by hand to reach a state
 * directly.
 */
#include "tqengine/src/world/actor_anim.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/tqengine/world/actor_fixture.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace actor_test;
using Steps = std::vector<std::uint64_t>;

// --- step lists ----------------------------------------------------------------

TEST(StepList, FollowsTheHalvesLeadInAndWrapOfTheAction) {
  // In these flags 4 marks a lead-in entry, dropped when the same action just played, and 1 splits
  // the action in halves. With both, entry 0 is left out whatever came before: the seven entries
  // left, played as 4 5 6 7 1 2 3, split into three and four. The list is never empty; even an
  // action without entries gives {0}.
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::uint64_t n;
    bool toggled;
    std::uint64_t last;  // the actor's last action; the list is for action 0
    Steps expected;
  };
  const Case cases[] = {
      {"plain", 0, 8, false, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"lead-in, same action", 4, 8, false, 0, {1, 2, 3, 4, 5, 6, 7}},
      {"lead-in, other action", 4, 8, false, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"halves with lead-in, first", 5, 8, false, 2, {4, 5, 6}},
      {"halves with lead-in, second", 5, 8, true, 2, {7, 1, 2, 3}},
      {"halves, first", 1, 8, false, 2, {4, 5, 6, 7}},
      {"halves, second", 1, 8, true, 2, {0, 1, 2, 3}},
      {"one entry, halves with lead-in", 5, 1, false, 2, {0}},
      {"one entry, halves with lead-in, second", 5, 1, true, 2, {0}},
      {"no entries", 0, 0, false, 2, {0}},
  };
  for (const Case& c : cases) {
    World w = world::empty_world(0);
    // Actor 20 has no item in this World. The list is made from the actor's state alone, so
    // setting the two fields is enough.
    w.actors[20].half_toggle = c.toggled;
    w.actors[20].last_action = static_cast<std::uint16_t>(c.last);
    EXPECT_EQ(actors::step_list(w, 20, 0, c.flags, c.n), c.expected) << c.what;
  }
}

// With no last action set, the list for action 2 drops its lead-in entry as if 2 had just played,
// while the list for action 0 keeps it.
TEST(StepList, AnActorWithoutALastActionCountsAsStanding) {
  const World w = world::empty_world(0);
  EXPECT_EQ(actors::step_list(w, 20, 2, 4, 3), (Steps{1, 2}));
  EXPECT_EQ(actors::step_list(w, 20, 0, 4, 3), (Steps{0, 1, 2}));
}

// --- start -----------------------------------------------------------------------

TEST_F(ActorAnim, StartShowsTheFirstStepAtOnceAndReturnsTheDuration) {
  const auto started = actors::start_animation(w(), d(), walker, kWalk, 2);
  // Eight steps of one tick each. The first is already taken when the call returns: x went from
  // 640 to 644, and the frame is 20 * 2 + 0 for direction 2, step 0.
  EXPECT_EQ(started, (actors::AnimStart{true, 8}));
  EXPECT_EQ(at(walker).x, 644);
  EXPECT_EQ(at(walker).frame, 40u);
  ASSERT_EQ(w().animations.size(), 1u);
  const ActorAnimation& r = w().animations[0];
  EXPECT_EQ(r.steps, (Steps{0, 1, 2, 3, 4, 5, 6, 7}));
  // The record keeps the item as it was before the first step. While fresh is set, that is until
  // the next pass, a stop puts this copy back.
  EXPECT_EQ(r.saved.x, 640);
  EXPECT_EQ(r.fresh, 1u);
  EXPECT_EQ(r.countdown, 1);
  EXPECT_EQ(actors::last_action(w(), walker), kWalk);
  EXPECT_EQ(actors::facing(w(), table(), walker), 2u);
  EXPECT_TRUE(actors::is_animating(w(), walker));
}

// No such item, no such action, a direction past 7, an action without steps, and an item that is
// no actor. Each gives the empty AnimStart and changes nothing: no record is added and the last
// action stays.
TEST_F(ActorAnim, StartFailsForWhatTheTableOrTheWorldLacks) {
  EXPECT_EQ(actors::start_animation(w(), d(), 999, kWalk, 2), actors::AnimStart{});
  EXPECT_EQ(actors::start_animation(w(), d(), walker, kMissing, 2), actors::AnimStart{});
  EXPECT_EQ(actors::start_animation(w(), d(), walker, kWalk, 8), actors::AnimStart{});
  EXPECT_EQ(actors::start_animation(w(), d(), walker, kEmpty, 2), actors::AnimStart{});
  const ItemNumber crate = b.add(kCrate, 600, 600, kTop);
  EXPECT_EQ(actors::start_animation(w(), d(), crate, kWalk, 2), actors::AnimStart{});
  EXPECT_TRUE(w().animations.empty());
  EXPECT_EQ(actors::last_action(w(), walker), kStand);
}

TEST_F(ActorAnim, ALimitCutsTheStepsOnlyWhenBelowTheirNumber) {
  struct Case {
    std::uint64_t limit;
    std::uint32_t ticks;  // period 2
  };
  // The action has ten steps of two ticks. A limit of 3 gives 3 * 2 = 6 ticks; 0 means no limit,
  // and 10 or 12 cut nothing, so all ten steps play for 20.
  for (const Case c : {Case{3, 6}, Case{0, 20}, Case{10, 20}, Case{12, 20}}) {
    EXPECT_EQ(actors::start_animation(w(), d(), walker, kTen, 4, c.limit),
              (actors::AnimStart{true, c.ticks}))
        << c.limit;
    EXPECT_EQ(w().animations.size(), 1u);
  }
}

// An actor has at most one record. The new one starts with waiting_pid 0, so a caller that wants a
// pid to wait must set it after the start, not before.
TEST_F(ActorAnim, ANewStartReplacesTheActorsRecordAndDropsItsPid) {
  actors::start_animation(w(), d(), walker, kTen, 4);
  w().animations[0].waiting_pid = 9;
  actors::start_animation(w(), d(), walker, kBow, 4);
  ASSERT_EQ(w().animations.size(), 1u);
  EXPECT_EQ(w().animations[0].action, kBow);
  EXPECT_EQ(w().animations[0].waiting_pid, 0);
}

// --- timing and the tick's pass ---------------------------------------------------

TEST_F(ActorAnim, AnAnimationOfSStepsWithPeriodPLastsPTimesSTicks) {
  const auto started = actors::start_animation(w(), d(), walker, kTen, 4);
  ASSERT_EQ(started.ticks, 20u);
  // Entry t holds the frame seen after t ticks, entry 0 the one shown by the start itself. Step k
  // therefore fills entries 2k and 2k + 1, and entry 19 shows step 9, frame 389.
  std::vector<std::uint32_t> frames{at(walker).frame};
  for (std::uint32_t t = 1; t < started.ticks; ++t) {
    tick();
    EXPECT_TRUE(actors::is_animating(w(), walker)) << t;
    frames.push_back(at(walker).frame);
  }
  // The twentieth tick, 10 steps * 2, is the one that removes the record; after the nineteenth the
  // actor still counts as animating.
  tick();
  EXPECT_FALSE(actors::is_animating(w(), walker));
  // Direction 4 shows 380 + k; each step two ticks.
  EXPECT_EQ(frames.front(), 380u);
  EXPECT_EQ(frames[1], 380u);
  EXPECT_EQ(frames[2], 381u);
  EXPECT_EQ(frames.back(), 389u);
}

TEST_F(ActorAnim, WalkingMovesFourUnitsAStepAndKeepsTheLastPosition) {
  actors::start_animation(w(), d(), walker, kWalk, 2);
  for (int t = 0; t < 8; ++t) tick();
  // 640 + 8 * 4 = 672. The start took one step and seven ticks the others; the eighth tick only
  // ends the animation. Ending does not bring back the standing action, so kWalk stays the last
  // one.
  EXPECT_EQ(at(walker).x, 672);
  EXPECT_EQ(at(walker).y, 700);
  EXPECT_FALSE(actors::is_animating(w(), walker));
  EXPECT_EQ(actors::last_action(w(), walker), kWalk);
}

TEST_F(ActorAnim, AFrozenActorDoesNotAdvanceButLosesItsFreshFlag) {
  actors::start_animation(w(), d(), walker, kWalk, 2);
  // The argument lists the actors that are frozen in this pass.
  tick({walker});
  EXPECT_EQ(at(walker).x, 644);
  ASSERT_EQ(w().animations.size(), 1u);
  EXPECT_EQ(w().animations[0].fresh, 0u);
  EXPECT_EQ(w().animations[0].position, 0u);
  actors::stop_animation(w(), d(), walker);
  EXPECT_EQ(at(walker).x, 644);  // no longer fresh: not put back
}

TEST_F(ActorAnim, FollowUpsStartAfterThePassBehindTheKeptRecords) {
  const ItemNumber other = b.npc(21, kBody, 600, 900, kTop);
  actors::start_animation(w(), d(), walker, kDying, 2);
  // A follow-up is an action and a direction, started when the animation ends.
  w().animations[0].follow_up = {{kBow, 6}};
  actors::start_animation(w(), d(), other, kTen, 2);
  tick();
  tick();
  ASSERT_EQ(w().animations.size(), 2u);
  // The walker's record was first, but it ends in the pass and its follow-up is added behind the
  // records that stay, so the other actor now leads. The death action queues the walker even
  // though a follow-up takes over.
  EXPECT_EQ(w().animations[0].actor, other);
  EXPECT_EQ(w().animations[1].actor, walker);
  EXPECT_EQ(w().animations[1].action, kBow);
  EXPECT_EQ(w().death_queue, (std::vector<ItemNumber>{walker}));
}

// Removal must clear the actor's state as well as its record, or an item that later gets the same
// number would inherit a last action and direction. The pass then has to cope with the empty list,
// and a new start fails.
TEST_F(ActorAnim, ARemovedActorTakesItsAnimationAndStateAlong) {
  actors::start_animation(w(), d(), walker, kWalk, 2);
  world::remove_item(w(), walker);
  EXPECT_TRUE(w().animations.empty());
  EXPECT_FALSE(world::actor_state(w(), walker).last_action);
  EXPECT_FALSE(world::actor_state(w(), walker).last_direction);
  tick();
  EXPECT_EQ(actors::start_animation(w(), d(), walker, kWalk, 2), actors::AnimStart{});
}

// --- two halves -------------------------------------------------------------------

TEST_F(ActorAnim, TheHalfToggleFlipsOnlyWhenAnUnlimitedAnimationRunsToItsEnd) {
  // The toggle is clear at first, so the first half plays: three steps, three ticks. Its end sets
  // the toggle, the next start takes the other four steps, and their end clears it again.
  actors::start_animation(w(), d(), walker, kHalves, 0);
  EXPECT_EQ(w().animations[0].steps, (Steps{4, 5, 6}));
  for (int t = 0; t < 3; ++t) tick();
  EXPECT_TRUE(world::actor_state(w(), walker).half_toggle);
  actors::start_animation(w(), d(), walker, kHalves, 0);
  EXPECT_EQ(w().animations[0].steps, (Steps{7, 1, 2, 3}));
  for (int t = 0; t < 4; ++t) tick();
  EXPECT_FALSE(world::actor_state(w(), walker).half_toggle);

  // A limited run reaches its own end after two ticks but has not played the half, so the toggle
  // stays. The stop below leaves it alone for the same reason.
  actors::start_animation(w(), d(), walker, kHalves, 0, 2);
  for (int t = 0; t < 2; ++t) tick();
  EXPECT_FALSE(world::actor_state(w(), walker).half_toggle);
  actors::start_animation(w(), d(), walker, kHalves, 0);
  tick();
  actors::stop_animation(w(), d(), walker);
  EXPECT_FALSE(world::actor_state(w(), walker).half_toggle);
}

// --- stop -------------------------------------------------------------------------

TEST_F(ActorAnim, AStopBeforeAnyPassPutsTheActorBackAsItWas) {
  // The whole record is compared, so the stop must bring back the frame as well as the position.
  const StoredItem before = at(walker);
  actors::start_animation(w(), d(), walker, kWalk, 7);
  EXPECT_NE(at(walker), before);
  actors::stop_animation(w(), d(), walker);
  EXPECT_EQ(at(walker), before);
  EXPECT_FALSE(actors::is_animating(w(), walker));
}

TEST_F(ActorAnim, AStopAfterAPassLeavesTheActorWhereTheStepsTookIt) {
  actors::start_animation(w(), d(), walker, kWalk, 2);
  // Set by hand to show what a stop does not do: the pid is not reported as finished and the
  // follow-up does not start.
  w().animations[0].waiting_pid = 5;
  w().animations[0].follow_up = {{kBow, 2}};
  tick();
  actors::stop_animation(w(), d(), walker);
  // One step by the start and one by the pass: 640 + 4 + 4. The pass cleared the fresh flag, so
  // the stop does not go back to the saved position.
  EXPECT_EQ(at(walker).x, 648);
  EXPECT_FALSE(actors::is_animating(w(), walker));
  EXPECT_TRUE(w().finished_pids.empty());
  actors::stop_animation(w(), d(), walker);  // nothing left to stop
}

// The walker's death action is stopped at once and still queues it. The avatar's runs to its end,
// the case that would queue another actor, and adds nothing.
TEST_F(ActorAnim, StoppingADeathActionQueuesTheActorButNeverTheAvatar) {
  const ItemNumber avatar = b.npc(kAvatar, kAvatarShape, 600, 900, kTop);
  actors::start_animation(w(), d(), walker, kDying, 2);
  actors::stop_animation(w(), d(), walker);
  actors::start_animation(w(), d(), avatar, kDying, 2);
  for (int t = 0; t < 2; ++t) tick();
  EXPECT_FALSE(actors::is_animating(w(), avatar));
  EXPECT_EQ(w().death_queue, (std::vector<ItemNumber>{walker}));
}

// --- blocked steps -----------------------------------------------------------------

class AtTheWall : public ActorAnim {
 protected:
  // Its box ends where the wall begins: the first step east is blocked.
  AtTheWall() { wall_side = b.npc(22, kBody, kWallX0, 700, kTop); }
  ItemNumber wall_side = 0;
};

TEST_F(AtTheWall, ABlockedFirstStepCountsAndStartsTheStandingAction) {
  // A blocked first step is still a successful start, but with a duration of 0. A caller that
  // waits for the returned ticks has nothing to wait for, though a standing animation is now
  // running.
  EXPECT_EQ(actors::start_animation(w(), d(), wall_side, kWalk, 2), (actors::AnimStart{true, 0}));
  EXPECT_EQ(actors::blocked_count(w(), wall_side), 1u);
  ASSERT_EQ(w().animations.size(), 1u);
  EXPECT_EQ(w().animations[0].action, kStand);
  EXPECT_EQ(w().animations[0].direction, 2u);
  EXPECT_EQ(actors::last_action(w(), wall_side), kStand);
  EXPECT_EQ(at(wall_side).x, kWallX0);
  EXPECT_TRUE(w().unsupported.empty());
}

TEST_F(AtTheWall, AStepBlockedMidWayFinishesThePidAndStartsTheFollowUp) {
  actors::start_animation(w(), d(), walker, kWalk, 2);
  actors::set_waiting_pid(w(), walker, 33);
  w().animations[0].follow_up = {{kBow, 0}};
  // Moves the walker against the wall by rewriting its record while it walks, so that the next
  // step of the pass is blocked. At y 900 it stays clear of wall_side, which stands at y 700.
  StoredItem moved = at(walker);
  moved.x = kWallX0;
  moved.y = 900;
  world::set_record_of(w(), b.data(), walker, moved);
  tick();
  // A blocked step finishes the waiting pid, unlike a stop. The follow-up takes the place of the
  // standing action and brings its own direction, 0 instead of 2.
  EXPECT_EQ(w().finished_pids, (std::vector<std::uint16_t>{33}));
  ASSERT_EQ(w().animations.size(), 1u);
  EXPECT_EQ(w().animations[0].action, kBow);
  EXPECT_EQ(w().animations[0].direction, 0u);
  EXPECT_EQ(actors::blocked_count(w(), walker), 1u);
  EXPECT_EQ(at(walker).x, kWallX0);
}

// Being in combat is not enough: the shape must have the combat stand too. The avatar's has it;
// the other body falls back to kStand.
TEST_F(AtTheWall, InCombatTheShapesCombatStandIsTheStandingAction) {
  const ItemNumber avatar = b.npc(kAvatar, kAvatarShape, kWallX0, 900, kTop);
  combat::set_in_combat(w(), wall_side, true);
  combat::set_in_combat(w(), avatar, true);
  actors::start_animation(w(), d(), wall_side, kWalk, 2);  // its shape has no action 15
  actors::start_animation(w(), d(), avatar, kWalk, 2);
  ASSERT_EQ(w().animations.size(), 2u);
  EXPECT_EQ(w().animations[0].action, kStand);
  EXPECT_EQ(w().animations[1].action, kCombatStand);
  EXPECT_EQ(actors::last_action(w(), avatar), kCombatStand);
}

// A blocked walk would start the standing action, but here that is the action that was blocked, so
// no record is added. The block is still counted, and kBlockedAction becomes the last action.
TEST_F(AtTheWall, BlockedOnTheStandingActionItselfNothingNewStarts) {
  // The standing action never moves, so block it through on_blocked itself.
  actors::on_blocked(w(), d(), wall_side, {kStand, 2, 0}, std::nullopt, 0);
  EXPECT_TRUE(w().animations.empty());
  EXPECT_EQ(actors::last_action(w(), wall_side), actors::kBlockedAction);
  EXPECT_EQ(actors::blocked_count(w(), wall_side), 1u);
}

// Such an action keeps its full length of four ticks and is not counted as blocked. The record's
// blocked mark is set by the first step and holds for the rest, so only the frames go on.
TEST_F(AtTheWall, AnActionThatGoesOnWhenBlockedPlaysItsFramesInPlace) {
  const auto started = actors::start_animation(w(), d(), wall_side, kSlide, 2);
  EXPECT_EQ(started, (actors::AnimStart{true, 4}));
  EXPECT_EQ(w().animations[0].blocked, 1);
  // Step west again would be free, but a blocked record never moves again.
  w().animations[0].direction = 6;
  for (int t = 0; t < 3; ++t) {
    tick();
    EXPECT_EQ(at(wall_side).x, kWallX0);
  }
  // Base 700, twenty frames for each direction, direction 6 as set above, and step 3, the last of
  // four: frame 823.
  EXPECT_EQ(at(wall_side).frame, 700u + 20 * 6 + 3);
  EXPECT_EQ(actors::blocked_count(w(), wall_side), 0u);
}

// --- sounds and support -------------------------------------------------------------

TEST_F(ActorAnim, AFrameSoundComesBeforeTheFootstepOfTheSameStep) {
  // The first step of kNoisy has a sound of its own, 77, and a footstep, 43. Starts append to the
  // list, so it is cleared before the next one.
  actors::start_animation(w(), d(), walker, kNoisy, 2);
  EXPECT_EQ(w().step_sounds, (std::vector<StepSound>{{77, walker, 2}, {43, walker, 0}}));
  w().step_sounds.clear();
  actors::start_animation(w(), d(), walker, kFootsteps, 2);
  EXPECT_EQ(w().step_sounds, (std::vector<StepSound>{{43, walker, 1}}));
  EXPECT_TRUE(w().special_steps.empty());
}

// The frame's own sound is still played for a ghost. Only the footstep is turned into a special
// step, which names the actor and its action.
TEST_F(ActorAnim, FootstepFramesOfGhostsAreTriggersNotSounds) {
  const ItemNumber ghost = b.npc(24, kGhost, 600, 900, kTop);
  actors::start_animation(w(), d(), ghost, kNoisy, 2);
  EXPECT_EQ(w().step_sounds, (std::vector<StepSound>{{77, ghost, 2}}));
  EXPECT_EQ(w().special_steps, (std::vector<SpecialStep>{{ghost, kNoisy}}));
}

TEST_F(ActorAnim, FootstepsDependOnTheGroundAndTheShape) {
  struct Case {
    std::uint32_t ground;
    std::uint64_t action;
    std::optional<std::uint16_t> sound;
  };
  // Ground shape, action, sound. On some grounds the action matters as well: shape 30 gives 144
  // for action 1 and 151 for action 7.
  const Case cases[] = {{3, 1, 43},    {94, 7, 43},   {126, 1, 205}, {128, 7, 205},
                        {161, 1, 145}, {164, 7, 153}, {30, 1, 144},  {30, 7, 151}};
  AnimFrame step;
  // Without this flag on the frame there is no footstep on any of the grounds, as the plain
  // AnimFrame below shows.
  step.frame_flags = actors::kFootstepFlag;
  for (const Case& c : cases) {
    support::WorldBuilder wb;
    wb.shape(c.ground, {.flags = shapeflag::kSolid, .x_size = 4, .y_size = 4, .z_size = 1});
    wb.shape(kBody, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    wb.shape(411, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 5});
    wb.add(c.ground, 200, 200, 0);
    const ItemNumber a = wb.npc(20, kBody, 150, 150, 8);
    EXPECT_EQ(actors::footstep_sound(wb.world(), a, c.action, step), c.sound) << c.ground;
    EXPECT_EQ(actors::footstep_sound(wb.world(), a, c.action, AnimFrame{}), std::nullopt);
    const ItemNumber ghost = wb.npc(21, 411, 190, 190, 8);
    EXPECT_EQ(actors::footstep_sound(wb.world(), ghost, c.action, step), std::nullopt);
  }
}

// The exception belongs to the avatar and not to the actions: the walker does make a sound in
// action 5.
TEST_F(ActorAnim, TheAvatarMakesNoFootstepsInActionsFiveAndSix) {
  const ItemNumber avatar = b.npc(kAvatar, kAvatarShape, 600, 900, kTop);
  AnimFrame step;
  step.frame_flags = actors::kFootstepFlag;
  EXPECT_EQ(actors::footstep_sound(w(), avatar, 4, step), 43);
  EXPECT_EQ(actors::footstep_sound(w(), avatar, 5, step), std::nullopt);
  EXPECT_EQ(actors::footstep_sound(w(), avatar, 6, step), std::nullopt);
  EXPECT_EQ(actors::footstep_sound(w(), walker, 5, step), 43);
}

TEST_F(ActorAnim, AClimbingStepOffTheEdgeLeavesTheActorUnsupported) {
  const ItemNumber edge = b.npc(23, kBody, 560, 900, kTop);
  actors::start_animation(w(), d(), edge, kClimbStep, 6);
  // The step goes 32 units west, 560 - 32 = 528, and is not blocked. The entry carries that
  // displacement along with the actor.
  EXPECT_EQ(at(edge).x, 528);
  EXPECT_EQ(w().unsupported, (std::vector<Unsupported>{{edge, -32, 0, 0}}));
  // The pass hands the entries out and empties the World's list.
  EXPECT_EQ(tick(), (std::vector<Unsupported>{{edge, -32, 0, 0}}));
  EXPECT_TRUE(w().unsupported.empty());
}

TEST_F(ActorAnim, BlockedHalfOffTheEdgeTheActorIsUnsupportedByTheStepItTried) {
  b.add(kWall, 496, 1024, 0);  // west of the floor's edge
  // At x 528 the actor is already partly off the floor, and the wall blocks the step west. It does
  // not move, yet the entry holds the -4 of the step it tried, and the standing action starts as
  // after any blocked walk.
  const ItemNumber edge = b.npc(23, kBody, 528, 900, kTop);
  EXPECT_EQ(actors::start_animation(w(), d(), edge, kWalk, 6), (actors::AnimStart{true, 0}));
  EXPECT_EQ(w().unsupported, (std::vector<Unsupported>{{edge, -4, 0, 0}}));
  EXPECT_EQ(w().animations[0].action, kStand);
}

TEST_F(ActorAnim, AFlyingActorRisesTowardItsTarget) {
  const ItemNumber high = b.add(kCrate, 900, 900, 40);
  actors::start_animation(w(), d(), walker, kFly, 2);
  EXPECT_EQ(at(walker).z, kTop);  // not in combat: no rise
  // Having a target is what makes the flying steps climb: one unit with the start and one more
  // with the pass, toward the crate at z 40.
  combat::set_target(w(), walker, high);
  actors::start_animation(w(), d(), walker, kFly, 2);
  EXPECT_EQ(at(walker).z, kTop + 1);
  tick();
  EXPECT_EQ(at(walker).z, kTop + 2);
}

// --- in place ---------------------------------------------------------------------------

TEST_F(ActorAnim, InPlaceShowsTheLastFrameAtOnceThenOneToTheLast) {
  const StoredItem before = at(walker);
  // Six frames are shown, the last one and then 1 to 5, for three ticks each: 18. Frame 520, step
  // 0, is never seen. The final 42 is what gets recorded as the last action in place of kBow.
  EXPECT_EQ(actors::start_in_place(w(), d(), walker, kBow, 1, 42), (actors::AnimStart{true, 18}));
  std::vector<std::uint32_t> shown{at(walker).frame};
  for (int t = 0; t < 18; ++t) {
    tick();
    // Keeps only changes of frame, so the three ticks of each step count once.
    if (shown.back() != at(walker).frame) shown.push_back(at(walker).frame);
  }
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{525, 521, 522, 523, 524, 525}));
  EXPECT_EQ(at(walker).x, before.x);
  EXPECT_EQ(actors::last_action(w(), walker), 42u);
  EXPECT_FALSE(actors::is_animating(w(), walker));
  EXPECT_EQ(actors::start_in_place(w(), d(), walker, kEmpty, 1, 42), actors::AnimStart{});
}

}  // namespace
