// The mouse in the world: which button does what (also left-handed), both
// buttons jumping, combat's blocks, swings and kicks, clicks against drags
// and pans, and the demo game's looks and uses.
#include <gtest/gtest.h>

#include "tests/support/fixture_shapes.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqview/src/ui/input/clicks.hpp"
#include "tqview/src/ui/input/controls.hpp"

namespace {

using frame_test::FrameRig;
using shell::event::Button;
using shell::event::MouseButton;
using shell::event::PointerMoved;

// The view's middle, 14 pixels lower, is where the Avatar stands.
constexpr PointerPoint kOnAvatar{640, 428};
// Level with the Avatar but 620 pixels to the right, so a press here is not on the Avatar.
constexpr PointerPoint kFarRight{1260, 428};

// Events go in through the rig's handlers, and the tests read the pointer and input state these
// leave behind. The reference a points into rig, so rig has to be declared before it.
struct Mouse : ::testing::Test {
  FrameRig rig;
  App& a = rig.a;
  void press(MouseButton b) { rig.send(Button{b, true}); }
  void release(MouseButton b) { rig.send(Button{b, false}); }
  void move(double x, double y) { rig.send(PointerMoved{x, y}); }
  void fight() { combat::set_in_combat(rig.game().world, 1, true); }
};

TEST_F(Mouse, LeftHandedSwapsWhichButtonLooksAndWhichWalks) {
  struct Case {
    bool left_handed;
    MouseButton button;
    bool left_held;
  };
  for (const Case c :
       {Case{false, MouseButton::Left, true}, Case{false, MouseButton::Right, false},
        Case{true, MouseButton::Left, false}, Case{true, MouseButton::Right, true}}) {
    // Each case gets its own rig, because a button still held from the case before would turn the
    // next press into a press of both.
    FrameRig fresh;
    fresh.a.options.left_handed = c.left_handed;
    fresh.a.pointer.pointer = {100, 100};
    fresh.send(Button{c.button, true});
    EXPECT_EQ(fresh.a.pointer.left_held, c.left_held) << c.left_handed;
    EXPECT_EQ(fresh.a.pointer.right_held, !c.left_held) << c.left_handed;
    EXPECT_EQ(fresh.a.pointer.left_press.has_value(), c.left_held) << "only the left one records";
    EXPECT_EQ(fresh.a.pointer.hold_deadline.has_value(), !c.left_held)
        << "only the right one walks";
  }
}

TEST_F(Mouse, BothButtonsJumpAtThePointerWhicheverWentDownFirst) {
  for (const bool left_first : {true, false}) {
    FrameRig fresh;
    fresh.a.pointer.pointer = kFarRight;
    const MouseButton first = left_first ? MouseButton::Left : MouseButton::Right;
    const MouseButton second = left_first ? MouseButton::Right : MouseButton::Left;
    fresh.send(Button{first, true});
    EXPECT_FALSE(fresh.a.input.jump_request);
    fresh.send(Button{second, true});
    EXPECT_TRUE(fresh.a.input.jump_request) << left_first;
    EXPECT_TRUE(fresh.a.input.jump_at_pointer) << left_first;
    // The jump takes over the press: the recorded left press is dropped and the release is
    // flagged, so the pair does not also end as a click.
    EXPECT_FALSE(fresh.a.pointer.left_press) << left_first;
    EXPECT_TRUE(fresh.a.pointer.swallow_release) << left_first;
  }
}

TEST_F(Mouse, InCombatTheLeftButtonBlocksWhileHeldAndAQuickSecondPressSwings) {
  fight();
  a.pointer.pointer = kFarRight;
  press(MouseButton::Left);
  EXPECT_TRUE(a.input.block_request);
  EXPECT_FALSE(a.pointer.left_press) << "a combat press is no click";
  release(MouseButton::Left);
  EXPECT_FALSE(a.input.block_request);
  // Press and release happen at the same clock time, so this is also the time between the two
  // presses. 449 ms still counts as a double press, while the 450 ms further down does not.
  rig.clock->advance_ms(449);
  press(MouseButton::Left);
  EXPECT_TRUE(a.input.swing_request);
  EXPECT_FALSE(a.input.block_request);
  release(MouseButton::Left);
  // The handler only raises this flag and nothing in the test consumes it, so it is cleared by
  // hand. Otherwise the check after the next press would see the old swing.
  a.input.swing_request = false;
  rig.clock->advance_ms(100);
  press(MouseButton::Left);  // the swing used up the first press
  EXPECT_FALSE(a.input.swing_request);
  EXPECT_TRUE(a.input.block_request);
  release(MouseButton::Left);
  rig.clock->advance_ms(450);
  press(MouseButton::Left);
  EXPECT_FALSE(a.input.swing_request) << "0.45 s is too late for a double click";
}

TEST_F(Mouse, ARightDoublePressTogglesCombatOnTheAvatarAndKicksElsewhereInCombat) {
  struct Case {
    bool in_combat;
    PointerPoint at;
    bool toggle;
    bool kick;
  };
  // On the Avatar the double press toggles combat whether or not it is on. Away from the Avatar it
  // kicks in combat and does nothing in peace.
  for (const Case c : {Case{false, kOnAvatar, true, false}, Case{true, kOnAvatar, true, false},
                       Case{true, kFarRight, false, true}, Case{false, kFarRight, false, false}}) {
    FrameRig fresh;
    if (c.in_combat) combat::set_in_combat(fresh.game().world, 1, true);
    fresh.a.pointer.pointer = c.at;
    for (int i = 0; i < 2; ++i) {
      fresh.send(Button{MouseButton::Right, true});
      fresh.send(Button{MouseButton::Right, false});
      // The second press comes 300 ms after the first, inside the 450 ms limit for a double press.
      fresh.clock->advance_ms(300);
    }
    EXPECT_EQ(fresh.a.input.toggle_combat_request, c.toggle) << c.in_combat << c.at.x;
    EXPECT_EQ(fresh.a.input.kick_request, c.kick) << c.in_combat << c.at.x;
  }
}

TEST_F(Mouse, ARightTapWalksForAFifthOfASecondAndInCombatWaitsForADoubleClick) {
  a.pointer.pointer = kFarRight;
  const auto t = rig.clock->now();
  press(MouseButton::Right);
  EXPECT_EQ(a.pointer.hold_deadline, t + std::chrono::milliseconds(200));
  EXPECT_FALSE(a.pointer.tap_deadline);
  release(MouseButton::Right);
  FrameRig fighting;
  combat::set_in_combat(fighting.game().world, 1, true);
  fighting.a.pointer.pointer = kFarRight;
  const auto u = fighting.clock->now();
  fighting.send(Button{MouseButton::Right, true});
  // The 450 ms wait for a second press comes first and the 200 ms of walking follow it, which
  // makes 650. Out of combat there is no wait, hence no tap deadline above.
  EXPECT_EQ(fighting.a.pointer.hold_deadline, u + std::chrono::milliseconds(650));
  EXPECT_EQ(fighting.a.pointer.tap_deadline, u + std::chrono::milliseconds(450));
}

TEST_F(Mouse, SixPixelsOfDragAreStillAClickSevenAreNot) {
  a.pointer.pointer = {100, 100};
  press(MouseButton::Left);
  // The distance adds both axes: 3 + 3 = 6 is still a click, and 4 + 3 = 7 is a drag. In a
  // straight line the second point would be only 5 pixels away.
  move(103, 103);
  EXPECT_FALSE(a.pointer.clicks.moved);
  move(104, 103);
  EXPECT_TRUE(a.pointer.clicks.moved);
  move(100, 100);
  EXPECT_TRUE(a.pointer.clicks.moved) << "once moved, a press stays moved";
  release(MouseButton::Left);
  EXPECT_FALSE(a.pointer.clicks.moved);
  EXPECT_FALSE(a.pointer.left_press);
}

TEST_F(Mouse, ALeftDragPansOnlyTheFreeCameraAndTheMiddleButtonAlways) {
  const auto start = a.view.camera;
  a.pointer.pointer = {100, 100};
  press(MouseButton::Left);
  move(120, 100);
  EXPECT_EQ(a.view.camera, start) << "the camera follows the Avatar";
  release(MouseButton::Left);

  press(MouseButton::Middle);
  move(140, 110);
  EXPECT_FALSE(a.view.camera_follows);
  // The pointer went from (120, 100) to (140, 110). The camera moves half as far and the opposite
  // way, so the picture follows the pointer: 20 and 10 pixels become −10 and −5.
  EXPECT_FLOAT_EQ(a.view.camera[0], start[0] - 10);
  EXPECT_FLOAT_EQ(a.view.camera[1], start[1] - 5);
  release(MouseButton::Middle);
  move(200, 200);
  EXPECT_FLOAT_EQ(a.view.camera[0], start[0] - 10) << "the release ends the pan";

  press(MouseButton::Left);
  // The middle drag has set the camera free, so the left button now pans too. Moving 20 pixels
  // left adds 10, which brings the camera back to its starting x.
  move(180, 200);
  EXPECT_FLOAT_EQ(a.view.camera[0], start[0]) << "the free camera pans under a left drag";
  release(MouseButton::Left);
}

// The demo game's room of map 3 with its chest, the Avatar brought there.
struct DemoClicks : ::testing::Test {
  demo_test::DemoApp d;
  App& a = d.a;
  ItemNumber chest = 0;

  void SetUp() override {
    // The Avatar within reach of the chest, so that its use is not refused.
    ASSERT_TRUE(travel::move_avatar(d.game(), 3, {320, 140, 0}, std::nullopt));
    // The order matters: the view is reset once the Avatar has moved, the rectangles are refreshed
    // for that view, and only then is the chest looked up and the pointer aimed at it.
    ui::reset_view(a);
    d.refresh_rects();
    const auto found = d.find(support::fixture_shape::kChest, 340, 96);
    ASSERT_TRUE(found);
    chest = *found;
    d.aim_at(chest);
  }
  // Both events share one clock time, so the gap between two clicks is exactly what a test
  // advances the clock by.
  void click() {
    d.send(Button{MouseButton::Left, true});
    d.send(Button{MouseButton::Left, false});
  }
};

TEST_F(DemoClicks, TwoClicksWithinTheDoubleClickTimeUseTheChestAndNeverLook) {
  click();
  // A first click does not look at once. It leaves a pending look that a second click in time can
  // still cancel, as happens 300 ms later.
  ASSERT_TRUE(a.pointer.pending_look);
  EXPECT_EQ(a.pointer.pending_look->item, chest);
  d.clock->advance_ms(300);
  click();
  EXPECT_FALSE(a.pointer.pending_look);
  EXPECT_FALSE(a.pointer.busy_until) << "the Avatar reaches the chest";
  // The double click only starts the use. The scripts have to run before the event that opens the
  // window can be taken.
  game::run_scripts(d.game());
  const auto events = game::take_events(d.game());
  const bool opened = std::any_of(events.begin(), events.end(), [&](const GameEvent& e) {
    const auto* open = std::get_if<GameEvent::OpenGump>(&e.body);
    return open && open->item == chest;
  });
  EXPECT_TRUE(opened) << "the chest's use event opens its window";
}

TEST_F(DemoClicks, TwoClicksHalfASecondApartLookTwice) {
  click();
  const auto first = a.pointer.pending_look;
  ASSERT_TRUE(first);
  d.clock->advance_ms(500);
  click();
  ASSERT_TRUE(a.pointer.pending_look);
  // The second click leaves a look of its own, stamped 500 ms later, instead of keeping the first
  // one.
  EXPECT_EQ(a.pointer.pending_look->at, first->at + std::chrono::milliseconds(500));
}

TEST_F(DemoClicks, AClickWhileABarkShowsOnlyAdvancesTheBark) {
  a.services.text->elements.push_back(UiElement{UiBark{}});
  click();
  EXPECT_TRUE(a.services.text->elements.empty());
  EXPECT_FALSE(a.pointer.pending_look);
  // Half a second is past the double click limit, so the next click stands alone whatever the
  // first one left behind.
  d.clock->advance_ms(500);
  click();
  EXPECT_TRUE(a.pointer.pending_look);
}

TEST_F(DemoClicks, AClickOnNothingAdvancesTheBarks) {
  a.services.text->elements.push_back(UiElement{UiBark{}});
  // Far outside the view the pointer hits no item, yet the click still clears the bark and leaves
  // no look pending.
  a.pointer.pointer = {-5000, -5000};
  click();
  EXPECT_TRUE(a.services.text->elements.empty());
  EXPECT_FALSE(a.pointer.pending_look);
}

}  // namespace
