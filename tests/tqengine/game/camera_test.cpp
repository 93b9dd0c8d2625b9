// The camera's smooth pan and the script's camera requests: the eased
// points, pans replaced within a tick, and the processes finished when a
// pan ends or is replaced.
#include "tqengine/src/game/camera.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"

namespace {

constexpr std::uint32_t kActorShape = 1;
constexpr WorldPoint kAvatarAt{1000, 2000, 16};
// The view is the item's place moved by (-8, -8, +20): 1000 - 8, 2000 - 8 and 16 + 20. The test
// that follows item 9 expects the same offsets.
constexpr WorldPoint kAvatarView{992, 1992, 36};  // where the camera stands to follow it

// A Game with scripts and the Avatar at kAvatarAt, the camera following it.
Game camera_game() {
  // Scripts are needed even where no script runs, because camera requests are queued in the script
  // machine and the processes that wait for a pan live there.
  Game g = support::GameBuilder().shape(kActorShape, {.x_size = 1, .y_size = 1}).scripts().build();
  StoredItem a = support::stored_at(kActorShape, kAvatarAt.x, kAvatarAt.y, kAvatarAt.z);
  a.npc = kAvatar;
  support::lay(g, g.world, kAvatar, a);
  return g;
}

// Stands in for a script that waits for a pan to end. Its pid goes into the scroll request, and
// the camera finishes it when the pan ends or is replaced.
std::uint16_t waiting_process(Game& g) {
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 520);
}

bool finished(const Game& g, std::uint16_t pid) {
  // The result of find is used unchecked, so the process must still be in the machine; the tests
  // ask right after the tick that finishes it.
  return vm::find(g.scripts->machine, pid)->finished;
}

// Only queues the request. The camera does not change until the next game::tick, which takes the
// queued requests in order.
template <class Kind>
void ask(Game& g, Kind&& request) {
  requests::append(g.scripts->machine.requests, std::forward<Kind>(request));
}

TEST(PanPoint, EasesWithSmoothstepRoundingHalvesAwayFromZero) {
  struct Case {
    std::uint32_t step;
    std::int32_t span;
    std::int32_t offset;
  };
  // The offset is span * (3t² - 2t³) with t = step / 25. For step 5, t is 0.2 and the factor is
  // 0.12 - 0.016 = 0.104, so a span of 4986 gives 518.54, rounded to 519.
  const Case cases[] = {
      {0, 1000, 0},       {1, 1000, 5},    // 4.672
      {1, -1000, -5},     {5, 4986, 519},  // 518.54
      {12, 4986, 2343},                    // 2343.4998: just below a half
      {13, 4986, 2643},                    // 2642.5 exactly
      {13, -4986, -2643},                  // -2642.5 exactly
      {24, 1000, 995},    {25, 4986, 4986},
      {40, 4986, 4986},  // steps past the last stay at the target
  };
  for (const Case& c : cases) {
    const WorldPoint start{100, -300, 7};
    // The y axis runs the same span the other way, so each row also checks that rounding is the
    // same for both signs. z starts and ends at 7 and must not move.
    const WorldPoint target{100 + c.span, -300 - c.span, 7};
    const WorldPoint at = game::camera::pan_point(start, target, c.step);
    EXPECT_EQ(at, (WorldPoint{100 + c.offset, -300 - c.offset, 7})) << "step " << c.step;
  }
}

TEST(PanPoint, SpansWiderThanTheIntegerRangeStayInsideIt) {
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  const WorldPoint low{kLow, kHigh, 0};
  const WorldPoint high{kHigh, kLow, 0};
  // The distance between these points is 2^32 - 1, which does not fit in 32 bits, so it has to be
  // worked out in a wider type. The last step must still land exactly on the target.
  EXPECT_EQ(game::camera::pan_point(low, high, 25), high);
  EXPECT_EQ(game::camera::pan_point(high, low, 25), low);
  // At step 12 the factor is 0.470016, which puts x near -129 million, a little below the middle.
  // A wrapped difference would leave it close to one of the ends.
  const WorldPoint half = game::camera::pan_point(low, high, 12);
  EXPECT_GT(half.x, kLow / 2);
  EXPECT_LT(half.x, kHigh / 2);
}

TEST(CameraRequests, ASecondScrollInTheTickReplacesTheFirstFromTheSameStart) {
  Game g = camera_game();
  const std::uint16_t first = waiting_process(g);
  const std::uint16_t second = waiting_process(g);
  const WorldPoint target{3000, 500, 0};
  ask(g, ScriptRequest::CameraScroll{first, {5000, 5000, 0}});
  ask(g, ScriptRequest::CameraScroll{second, target});
  game::tick(g);
  EXPECT_TRUE(finished(g, first)) << "the replaced pan's process ends in the same tick";
  EXPECT_FALSE(finished(g, second));
  EXPECT_EQ(g.camera.pan_start, kAvatarView) << "both pans start where the camera stood";
  // The pan takes its first step in the tick that starts it, so one tick after the request the
  // camera is at step 1, not at the start.
  EXPECT_EQ(game::camera_focus(g), game::camera::pan_point(kAvatarView, target, 1));

  // This runs ticks 2 to 24, which brings the pan to step 24. The tick after the loop is the 25th
  // and ends it.
  for (int tick = 2; tick < 25; ++tick) game::tick(g);
  EXPECT_FALSE(finished(g, second)) << "24 ticks are one short";
  EXPECT_TRUE(g.camera.pan);
  game::tick(g);
  EXPECT_TRUE(finished(g, second));
  EXPECT_FALSE(g.camera.pan);
  EXPECT_EQ(g.camera.follow, 0);
  EXPECT_EQ(game::camera_focus(g), target);
  game::tick(g);
  EXPECT_EQ(game::camera_focus(g), target) << "the camera rests where the pan ended";
}

TEST(CameraRequests, SetCenterOnNothingRestsWhereTheCameraStood) {
  struct Case {
    const char* what;
    bool following;
    WorldPoint rests_at;
  };
  const WorldPoint resting{40, 50, 60};
  const Case cases[] = {
      {"resting", false, resting},
      {"following the Avatar", true, kAvatarView},
  };
  for (const Case& c : cases) {
    Game g = camera_game();
    // The resting point is set even for the case that follows the Avatar. If the request kept this
    // older point and not the view of the followed item, the camera would rest at (40, 50, 60) and
    // the check would fail.
    game::camera::rest_at(g.camera, resting);
    if (c.following) game::camera::follow_avatar(g.camera);
    ask(g, ScriptRequest::CameraFollow{0, 0});
    game::tick(g);
    EXPECT_EQ(g.camera.follow, 0) << c.what;
    EXPECT_EQ(g.camera.point, c.rests_at) << c.what;
    EXPECT_EQ(game::camera_focus(g), c.rests_at) << c.what;
  }
}

TEST(CameraRequests, SetCenterOnStopsAPanAndFollowsTheItem) {
  Game g = camera_game();
  const std::uint16_t pan = waiting_process(g);
  ask(g, ScriptRequest::CameraScroll{pan, {3000, 500, 0}});
  game::tick(g);
  // Item 9 is laid only after the pan has begun, so the request has to stop a running pan and also
  // switch to an item the camera has not followed before.
  StoredItem npc = support::stored_at(kActorShape, 700, 800, 0);
  npc.npc = 9;
  support::lay(g, g.world, 9, npc);
  ask(g, ScriptRequest::CameraFollow{1, 9});
  game::tick(g);
  EXPECT_TRUE(finished(g, pan));
  EXPECT_FALSE(g.camera.pan);
  EXPECT_EQ(game::camera_focus(g), (WorldPoint{692, 792, 20}));
  EXPECT_EQ(g.camera.point, (WorldPoint{692, 792, 20})) << "the camera step caught up with it";
}

TEST(CameraRequests, MoveToStopsAPanAndRestsAtThePoint) {
  Game g = camera_game();
  const std::uint16_t pan = waiting_process(g);
  ask(g, ScriptRequest::CameraScroll{pan, {3000, 500, 0}});
  game::tick(g);
  game::tick(g);
  ASSERT_FALSE(finished(g, pan));
  const WorldPoint there{-20, 30, 4};
  ask(g, ScriptRequest::CameraMove{there});
  game::tick(g);
  EXPECT_TRUE(finished(g, pan));
  EXPECT_FALSE(g.camera.pan);
  EXPECT_EQ(g.camera.follow, 0);
  // Thirty ticks are more than the 25 a whole pan takes, so a pan that was left running would have
  // moved the camera away by now.
  for (int tick = 0; tick < 30; ++tick) game::tick(g);
  EXPECT_EQ(game::camera_focus(g), there);
}

TEST(CameraStep, AFollowingCameraKeepsUpWithItsItemUnlessItStandsAtTheOrigin) {
  Game g = camera_game();
  game::camera::rest_at(g.camera, {1, 2, 3});
  game::camera::follow_avatar(g.camera);
  game::TickScratch scratch;
  game::step_camera(g, scratch);
  EXPECT_EQ(g.camera.point, kAvatarView);
  // The record is copied, changed and written back through the world.
  StoredItem moved = *world::stored_record(g.world, kAvatar);
  moved.x = 0;
  moved.y = 0;
  moved.z = 0;
  world::set_record_of(g.world, *g.world_data, kAvatar, moved);
  game::step_camera(g, scratch);
  // An item at (0, 0, 0) is not followed: the camera keeps its last point, where the usual offsets
  // would have given (-8, -8, 20).
  EXPECT_EQ(g.camera.point, kAvatarView);
  EXPECT_TRUE(scratch.finish.empty());
}

TEST(CameraStep, APanWithoutAProcessEndsWithNothingToFinish) {
  Game g = camera_game();
  game::TickScratch scratch;
  // Process number 0 means that nobody waits for this pan.
  ask(g, ScriptRequest::CameraScroll{0, {1200, 2000, 36}});
  game::tick(g);
  // The tick above took step 1 and these 24 calls take the rest. They are made directly, so
  // scratch can show whether the ending pan asked for process 0 to be finished.
  for (int tick = 1; tick < 25; ++tick) {
    ASSERT_TRUE(g.camera.pan);
    game::step_camera(g, scratch);
  }
  EXPECT_FALSE(g.camera.pan);
  EXPECT_TRUE(scratch.finish.empty());
}

}  // namespace
