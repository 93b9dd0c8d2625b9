/*
 * Runs game steps on an App with a fake clock and checks what a frame does around the engine: held
 * keys move the Avatar or the free camera, modal screens hold everything back, posted events reach
 * the text layer, and item windows close when they should. A test sets up the state, lets frame()
 * advance the clock and step once, and reads the App and the world back. Where a change is
 * measured, a frame usually runs first to give a settled state to compare with.
 */
#include "tqview/src/app/game_frame.hpp"

#include <gtest/gtest.h>

#include "tests/support/game_builder.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqview/src/app/avatar_input.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using app::KeyCode;
using frame_test::FrameRig;

// The Avatar's screen x: walking right on the screen raises it.
std::int64_t screen_x(WorldPoint p) { return std::int64_t{p.x} / 4 - std::int64_t{p.y} / 4; }

TEST(GameFrame, HeldRightArrowWalksTheAvatarRightAndTheCameraFollows) {
  FrameRig rig;
  rig.frame();
  const WorldPoint start = rig.avatar_at();
  const float camera_x = rig.a.view.camera[0];
  rig.key(KeyCode::ArrowRight);
  rig.frames(20);
  const WorldPoint walked = rig.avatar_at();
  EXPECT_GT(screen_x(walked), screen_x(start) + 8);
  EXPECT_GT(walked.x, start.x);
  EXPECT_LT(walked.y, start.y);
  EXPECT_GT(rig.a.view.camera[0], camera_x + 2);
  EXPECT_TRUE(rig.a.frame.moving);

  rig.key(KeyCode::ArrowRight, false);
  // Twenty frames let a step already begun play out after the key is let go; the ten after that
  // must not move the Avatar at all.
  rig.frames(20);
  const WorldPoint stopped = rig.avatar_at();
  rig.frames(10);
  EXPECT_EQ(rig.avatar_at(), stopped);
  EXPECT_FALSE(rig.a.frame.moving);
}

// While a menu, the options panel, credits, a film or the slider is up, the
// game stands: no tick, no step of the Avatar, no event taken, no request
// used up.
TEST(GameFrame, StandsStillWhileAnythingModalIsUp) {
  const auto make_modal = std::vector<void (*)(App&)>{
      [](App& a) { a.screens.menu.emplace().kind = MenuKind::Main; },
      [](App& a) { a.screens.panel.emplace(); },
      [](App& a) { a.screens.credits.emplace(); },
      [](App& a) { a.screens.film.emplace(); },
      [](App& a) { a.screens.slider.emplace(); },
  };
  for (std::size_t i = 0; i < make_modal.size(); ++i) {
    Game g = FrameRig::avatar_game();
    // The events posted below wait in the script machine's queue, so the game needs one.
    g.scripts.emplace();
    g.scripts->machine = vm::make(g.scripts->archive, std::nullopt);
    FrameRig rig(std::move(g));
    rig.frame();
    make_modal[i](rig.a);
    rig.a.services.text.emplace();
    // The event, the jump request and the held key are each something a running frame would act
    // on, so all of them must be left alone for the ten frames.
    game::post_event(rig.game(), GameEvent{GameEvent::Readable{}});
    rig.a.input.jump_request = true;
    // Both flags are raised so that the check below sees the standing frame clear them.
    rig.a.frame.moving = rig.a.frame.quick_idle = true;
    const std::uint32_t ticks = rig.game().clock.ticks;
    const WorldPoint at = rig.avatar_at();
    // Held from before: a key pressed now would skip a film.
    rig.a.input.held_keys.insert(KeyCode::ArrowRight);
    rig.frames(10);
    EXPECT_EQ(rig.game().clock.ticks, ticks) << i;
    EXPECT_EQ(rig.avatar_at(), at) << i;
    EXPECT_EQ(ui::readable_count(*rig.a.services.text), 0u) << i;
    EXPECT_TRUE(rig.a.input.jump_request) << i;
    EXPECT_FALSE(rig.a.frame.moving || rig.a.frame.quick_idle) << i;
    // The time of the frame is still noted while the game stands.
    EXPECT_EQ(rig.a.frame.last_update, rig.clock->now()) << i;

    // Closes whichever screen was up. What was held back then goes through within three frames:
    // the ticks rise, the text is counted and the jump request is used.
    rig.a.screens = Screens{};
    rig.frames(3);
    EXPECT_GT(rig.game().clock.ticks, ticks) << i;
    EXPECT_EQ(ui::readable_count(*rig.a.services.text), 1u) << i;
    EXPECT_FALSE(rig.a.input.jump_request) << i;
  }
}

TEST(GameFrame, HandsTheGamesEventsToTheInterfaceInOrder) {
  FrameRig rig(support::GameBuilder().scripts().build());
  rig.a.services.text.emplace();
  game::post_event(rig.game(), GameEvent{GameEvent::Ask{}});
  game::post_event(rig.game(), GameEvent{GameEvent::Readable{}});
  game::post_event(rig.game(), GameEvent{GameEvent::Readable{}});
  // Cleared so that a set flag afterwards can only come from the frame, which takes all three
  // events at once and leaves the queue empty.
  rig.a.frame.dirty = false;
  rig.frame();
  EXPECT_EQ(ui::question_count(*rig.a.services.text), 1u);
  EXPECT_EQ(ui::readable_count(*rig.a.services.text), 2u);
  EXPECT_TRUE(rig.game().scripts->machine.events.empty());
  EXPECT_TRUE(rig.a.frame.dirty);
  // Texts on screen keep the idle redraws quick.
  EXPECT_TRUE(rig.a.frame.quick_idle);
}

TEST(GameFrame, ClosesItemWindowsThatFellOutOfReach) {
  FrameRig rig;
  const ItemNumber near = support::lay(rig.game(), rig.game().world, 400,
                                       support::stored_at(avatar_test::kFloorShape, 1200, 1200));
  const ItemNumber far = support::lay(rig.game(), rig.game().world, 401,
                                      support::stored_at(avatar_test::kFloorShape, 4000, 1200));
  auto& windows = rig.a.screens.gumps.windows;
  // The far item has a window on either side of the near one, so closing has to get past the one
  // that stays and remove both.
  windows = {{10, 10, 5, far}, {20, 20, 5, near}, {30, 30, 6, far}};
  rig.frame();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].item, near);
}

// Drawing a weapon closes the paperdoll once; opened again in combat it
// stays.
TEST(GameFrame, EnteringCombatClosesTheAvatarsPaperdoll) {
  FrameRig rig;
  const ItemNumber bag = support::lay(rig.game(), rig.game().world, 400,
                                      support::stored_at(avatar_test::kFloorShape, 1200, 1200));
  auto& windows = rig.a.screens.gumps.windows;
  // Item 1 is the Avatar, which makes the first window the paperdoll; the bag's window must
  // outlive it.
  windows = {{10, 10, 1, 1}, {20, 20, 5, bag}};
  // The closing hangs on the change into combat, so a frame out of combat has to come first. The
  // last frame, with combat still on, sees no change and leaves the reopened paperdoll alone.
  rig.frame();
  EXPECT_EQ(windows.size(), 2u);
  combat::set_in_combat(rig.game().world, 1, true);
  rig.frame();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].item, bag);
  windows.push_back({10, 10, 1, 1});
  rig.frame();
  EXPECT_EQ(windows.size(), 2u);
}

TEST(GameFrame, TheClimbingOptionReachesTheWorld) {
  FrameRig rig;
  // Going back to false shows that the frame also clears the world's flag and doesn't merely set
  // it.
  for (const bool classic : {false, true, false}) {
    rig.a.options.climbing_classic = classic;
    rig.frame();
    EXPECT_EQ(rig.game().world.classic_climbing, classic ? 1 : 0);
  }
}

// With the camera free the walking keys move the view, 500 pixels a second
// and three times that with Shift.
TEST(GameFrame, WalkingKeysPanTheFreeCamera) {
  FrameRig rig;
  rig.frame();
  rig.a.view.camera_follows = false;
  const std::array<float, 2> start = rig.a.view.camera;
  rig.key(KeyCode::ArrowLeft);
  rig.key(KeyCode::ArrowDown);
  // 100 ms is also the longest interval frame() passes on. At 500 pixels a second it gives 50 on
  // each axis, and moving on both at once doesn't shorten either.
  rig.frame(100);
  EXPECT_FLOAT_EQ(rig.a.view.camera[0], start[0] - 50);
  EXPECT_FLOAT_EQ(rig.a.view.camera[1], start[1] + 50);
  rig.key(KeyCode::ShiftLeft);
  // Three times the speed adds 150 to the 50 already moved, hence 200 from the start.
  rig.frame(100);
  EXPECT_FLOAT_EQ(rig.a.view.camera[0], start[0] - 200);
  EXPECT_FLOAT_EQ(rig.a.view.camera[1], start[1] + 200);
}

}  // namespace
