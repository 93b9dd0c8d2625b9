// The touch gestures: the rules' pointer actions step by step, then the
// gestures through the shell's touch events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/avatar_input.hpp"
#include "tqview/src/ui/input/touch.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using controls::TouchAction;
using controls::TouchActions;
using Kind = TouchAction::Kind;
using shell::event::Touch;
using shell::event::TouchPhase;

// Handed to touch_start for each finger. A finger that moved exactly this far still counts as
// still: 12 right and 16 down is 20.
constexpr double kSlop = 20;

// These build whole expected actions. Actions are compared in full, so the parts a kind does not
// use must stay zero.
TouchAction move(double x, double y) { return {Kind::Move, {x, y}, 0}; }
TouchAction just(Kind k) { return {k, {}, 0}; }
TouchAction zoom(double steps) { return {Kind::Zoom, {}, steps}; }

// Hold is no finger event but the passing of time: it asks whether a resting finger has become a
// long press.
enum class Op { Start, Move, End, Cancel, Hold };

// One step of a gesture: what happens to which finger, where and when (ms
// from the first step), and the actions the rules answer with.
struct Step {
  Op op;
  std::uint64_t finger;
  // Read only by Start and Move; the other steps leave them 0, and Hold leaves the finger 0 as
  // well.
  double x, y;
  // Counted from the start of the gesture, not from the step before. Move and Cancel do not pass
  // it on.
  int at_ms;
  TouchActions expected;
};

struct Gesture {
  const char* name;
  bool walk_allowed;  // what the window's handling decides after a first finger
  std::vector<Step> steps;
};

// Carries out one step on the gesture's state and returns the actions the rules gave for it.
TouchActions run(TouchState& t, const Step& s, bool walk_allowed) {
  const shell::Instant now = shell::Instant{} + std::chrono::milliseconds(s.at_ms);
  switch (s.op) {
    case Op::Start: {
      auto out = controls::touch_start(t, s.finger, {s.x, s.y}, now, kSlop);
      // Whether a walk may follow is set from outside, after the first finger is down, and a later
      // Hold reads it. A second finger is not t.first, so it leaves the choice alone.
      if (t.first && t.first->id == s.finger) t.touch_walk = walk_allowed;
      return out;
    }
    case Op::Move: return controls::touch_move(t, s.finger, {s.x, s.y});
    case Op::End: return controls::touch_end(t, s.finger, now);
    case Op::Cancel: return controls::touch_cancel(t, s.finger);
    case Op::Hold: return controls::touch_hold(t, now);
  }
  return {};
}

// One state lives through all steps of a gesture, so each step depends on those before it. A
// mismatch is reported and the rest still runs, so the first failing step is the one to look at.
void play(const Gesture& g) {
  TouchState t;
  for (std::size_t i = 0; i < g.steps.size(); ++i) {
    const auto got = run(t, g.steps[i], g.walk_allowed);
    EXPECT_EQ(got, g.steps[i].expected) << g.name << ", step " << i;
  }
}

// A press becomes a walk at 200 ms, not at 199, counted from the finger's own start: the one put
// down at 20 walks at 220. The press is cancelled before the pointer moves, and the move goes to
// the finger's latest place, 105, even though that small motion gave no action of its own. Once a
// finger has passed the slop it moves the pointer even back near its start, as at (100, 101).
TEST(TouchGestures, OneFinger) {
  const Gesture gestures[] = {
      {"a tap is a press and a release at the finger",
       true,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Hold, 0, 0, 0, 150, {}},
        {Op::End, 1, 0, 0, 180, {just(Kind::Release)}}}},
      {"a finger moves the pointer once it went past the slop, then always",
       false,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Move, 1, 112, 116, 10, {}},  // 20 away: not past it
        {Op::Move, 1, 121, 100, 20, {move(121, 100)}},
        {Op::Move, 1, 100, 101, 30, {move(100, 101)}},
        {Op::Hold, 0, 0, 0, 900, {}},  // walking not allowed
        {Op::End, 1, 0, 0, 950, {just(Kind::Release)}}}},
      {"a long press walks toward the finger and its lift clicks nothing",
       true,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Move, 1, 105, 100, 50, {}},
        {Op::Hold, 0, 0, 0, 199, {}},
        {Op::Hold, 0, 0, 0, 200, {just(Kind::Cancel), move(105, 100)}},
        {Op::Hold, 0, 0, 0, 300, {}},                    // once
        {Op::Move, 1, 106, 100, 310, {move(106, 100)}},  // walking follows the finger
        {Op::End, 1, 0, 0, 400, {}}}},
      {"a cancelled press is forgotten, a cancelled walk just stops",
       true,
       {{Op::Start, 1, 10, 10, 0, {move(10, 10), just(Kind::Press)}},
        {Op::Cancel, 1, 0, 0, 10, {just(Kind::Cancel)}},
        {Op::Start, 2, 10, 10, 20, {move(10, 10), just(Kind::Press)}},
        {Op::Hold, 0, 0, 0, 220, {just(Kind::Cancel), move(10, 10)}},
        {Op::Cancel, 2, 0, 0, 230, {}},
        {Op::Move, 2, 50, 50, 240, {}}}},
      {"the same finger twice, and a finger never seen, do nothing",
       false,
       {{Op::Start, 1, 10, 10, 0, {move(10, 10), just(Kind::Press)}},
        {Op::Start, 1, 30, 30, 5, {}},
        {Op::Move, 9, 30, 30, 6, {}},
        {Op::End, 9, 0, 0, 7, {}},
        {Op::End, 1, 0, 0, 8, {just(Kind::Release)}}}},
  };
  for (const Gesture& g : gestures) play(g);
}

// A second finger's tap must take less than 300 ms from its own start: put down at 50, it clicks
// at 349 but not at 350, and the jump works from 700 to 999 but not from 300 to 600. A pinch moves
// the pointer to the middle of the fingers, (100 + 230) / 2 = 165. Once the second finger is gone,
// the first one gives no more actions, not even a release.
TEST(TouchGestures, TwoFingers) {
  // Zoom is counted in steps of a factor 1.25. The first zoom is measured from the starting
  // distance, 130 / 100, or about 1.18 steps, so the 20 pixels spent inside the slop are not lost.
  // Later ones are measured from the distance before, and closing from 131 to 100 gives a negative
  // step.
  const double spread = std::log(1.3) / std::log(1.25);
  const Gesture gestures[] = {
      {"two fingers tapped together click the secondary button",
       true,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Start, 2, 200, 100, 50, {just(Kind::Cancel)}},
        {Op::Hold, 0, 0, 0, 340, {}},  // two fingers never walk
        {Op::End, 2, 0, 0, 349, {just(Kind::SecondaryClick)}},
        {Op::End, 1, 0, 0, 360, {}}}},
      {"a slow second finger clicks nothing",
       true,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Start, 2, 200, 100, 50, {just(Kind::Cancel)}},
        {Op::End, 2, 0, 0, 350, {}},
        {Op::End, 1, 0, 0, 360, {}}}},
      {"spreading zooms once the distance changed by more than the slop, then with every motion",
       false,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Start, 2, 200, 100, 10, {just(Kind::Cancel)}},
        {Op::Move, 2, 220, 100, 20, {}},  // 120 apart: 20 is not more than the slop
        {Op::Move, 2, 230, 100, 30, {move(165, 100), zoom(spread)}},
        {Op::Move,
         2,
         231,
         100,
         40,
         {move(165.5, 100), zoom(std::log(131.0 / 130) / std::log(1.25))}},
        {Op::Move, 1, 131, 100, 50, {move(181, 100), zoom(std::log(100.0 / 131) / std::log(1.25))}},
        {Op::End, 2, 0, 0, 60, {}},  // it moved and zoomed: no click
        {Op::Move, 1, 140, 100, 70, {}},
        {Op::End, 1, 0, 0, 80, {}}}},
      {"a second finger that came during a walk jumps when tapped",
       true,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Hold, 0, 0, 0, 200, {just(Kind::Cancel), move(100, 100)}},
        {Op::Start, 2, 300, 300, 250, {}},
        {Op::Move, 2, 400, 300, 260, {}},  // the pointer stays with the first
        {Op::End, 2, 0, 0, 270, {}},       // it moved: no jump
        {Op::Start, 3, 300, 300, 300, {}},
        {Op::End, 3, 0, 0, 600, {}},  // too slow
        {Op::Start, 4, 300, 300, 700, {}},
        {Op::End, 4, 0, 0, 999, {just(Kind::Jump)}},
        {Op::End, 1, 0, 0, 1000, {}}}},
      {"a third finger is ignored; a cancelled second finger is only forgotten",
       false,
       {{Op::Start, 1, 100, 100, 0, {move(100, 100), just(Kind::Press)}},
        {Op::Start, 2, 200, 100, 10, {just(Kind::Cancel)}},
        {Op::Start, 3, 300, 100, 20, {}},
        {Op::End, 3, 0, 0, 30, {}},
        {Op::Cancel, 2, 0, 0, 40, {}},
        {Op::End, 1, 0, 0, 50, {}}}},
  };
  for (const Gesture& g : gestures) play(g);
}

// The gestures through the window's touch events, in the Avatar's world:
// an 800-pixel window, so a slop of 20 pixels.
struct TouchGame : frame_test::FrameRig {
  void touch(TouchPhase phase, std::uint64_t finger, double x, double y) {
    send(Touch{phase, finger, x, y});
  }
  // A resting finger sends no events, so a long press is noticed only when the loop is about to
  // wait. The clock must move first, or that call would still see the old time.
  void idle_after(int ms) {
    clock->advance_ms(ms);
    app::about_to_wait(a, loop);
  }
  // What the Avatar would be told to do in a frame of 33 ms at the present time.
  AvatarInput input() { return draw::avatar_input(a, game(), view, 0.033f, clock->now()); }
};

TEST(TouchInTheGame, AStillFingerWalksTheAvatarUntilItLifts) {
  TouchGame rig;
  rig.touch(TouchPhase::Started, 1, 700, 600);
  EXPECT_TRUE(rig.a.pointer.left_held);
  // Decided as the finger goes down; the walk itself begins only after the hold.
  EXPECT_TRUE(rig.a.touch.touch_walk);
  rig.idle_after(199);
  EXPECT_FALSE(rig.a.touch.walking);
  // The 200th millisecond turns the press into a walk.
  rig.idle_after(1);
  EXPECT_TRUE(rig.a.touch.walking);
  EXPECT_FALSE(rig.a.pointer.left_held) << "the press was taken back";
  EXPECT_FALSE(rig.a.pointer.left_press);
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerWalking);
  EXPECT_EQ(rig.input().walk, 1u);
  rig.touch(TouchPhase::Ended, 1, 700, 600);
  EXPECT_FALSE(rig.a.touch.walking);
  EXPECT_EQ(rig.input().walk, 0u);
  EXPECT_FALSE(rig.a.pointer.pending_look) << "no click";
}

// A long press walks only with the camera on the Avatar and no text up
// over the world, a toast included.
TEST(TouchInTheGame, NoWalkingWhileTheCameraIsFreeOrATextIsUp) {
  struct Case {
    const char* what;
    // Puts the obstacle in place. It has to run before the finger goes down, because that is when
    // walking is allowed or refused.
    std::function<void(App&)> set;
  };
  const Case cases[] = {
      {"the camera free", [](App& a) { a.view.camera_follows = false; }},
      {"a toast",
       [](App& a) {
         ui::toast(*a.services.text, "Game saved.", Palette{}, a.services.clock->now());
       }},
      {"a readable", [](App& a) { a.services.text->elements.push_back(UiElement{UiReadable{}}); }},
      {"a question", [](App& a) { a.services.text->elements.push_back(UiElement{UiQuestion{}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchGame rig;
    // A layer without fonts is enough here, as only the presence of a text matters. Each case gets
    // a new rig, so no earlier text can be what stops the walk.
    rig.a.services.text = ui::new_layer(FontSet{});
    c.set(rig.a);
    rig.touch(TouchPhase::Started, 1, 700, 600);
    EXPECT_FALSE(rig.a.touch.touch_walk);
    // Well past the 200 ms of a long press, so the refusal and not the time keeps the finger from
    // walking.
    rig.idle_after(500);
    EXPECT_FALSE(rig.a.touch.walking);
  }
}

TEST(TouchInTheGame, ATapWithASecondFingerWhileWalkingJumpsAtThePointer) {
  TouchGame rig;
  rig.touch(TouchPhase::Started, 1, 700, 600);
  // Past 200 ms, so the first finger is already walking when the second arrives; otherwise the tap
  // would be a secondary click.
  rig.idle_after(250);
  rig.touch(TouchPhase::Started, 2, 300, 300);
  // Inside the 300 ms a tap may take.
  rig.clock->advance_ms(100);
  rig.touch(TouchPhase::Ended, 2, 300, 300);
  EXPECT_TRUE(rig.a.input.jump_request);
  // The pointer stays with the walking finger, so the jump is not aimed at the place of the tap.
  EXPECT_TRUE(rig.a.input.jump_at_pointer);
}

TEST(TouchInTheGame, TwoFingersTappedActAsTheSecondaryButton) {
  TouchGame rig;
  rig.touch(TouchPhase::Started, 1, 700, 600);
  rig.touch(TouchPhase::Started, 2, 760, 600);
  EXPECT_FALSE(rig.a.pointer.left_held) << "the second finger takes the press back";
  rig.clock->advance_ms(100);
  rig.touch(TouchPhase::Ended, 2, 760, 600);
  EXPECT_TRUE(rig.a.pointer.hold_deadline) << "a right tap walks a little";
  // The click is a press and a release in one, so the button must not stay held, although the
  // first finger is still down.
  EXPECT_FALSE(rig.a.pointer.right_held);
  // The first finger's press was already taken back, so its lift must not bring a second click or
  // leave a button down.
  rig.touch(TouchPhase::Ended, 1, 700, 600);
  EXPECT_FALSE(rig.a.pointer.left_held);
}

TEST(TouchInTheGame, APinchZoomsByWheelSteps) {
  TouchGame rig;
  rig.touch(TouchPhase::Started, 1, 500, 400);
  rig.touch(TouchPhase::Started, 2, 600, 400);
  // The distance goes from 100 to 160, and log(1.6) / log(1.25) is about 2.1; the part step left
  // over does not change the zoom yet.
  rig.touch(TouchPhase::Moved, 2, 660, 400);  // 1.6 times apart: two whole steps
  EXPECT_EQ(rig.a.view.target_zoom, 3.0f);
  // Halfway between the fingers: (500 + 660) / 2 = 580.
  EXPECT_EQ(rig.a.pointer.pointer, (PointerPoint{580, 400}));
}

TEST(TouchInTheGame, TheLeftHandedPrimaryButtonStillPressesTheWorld) {
  TouchGame rig;
  // The option must not turn a finger's press into one of the right button.
  rig.a.options.left_handed = true;
  rig.touch(TouchPhase::Started, 1, 700, 600);
  EXPECT_TRUE(rig.a.pointer.left_held);
  EXPECT_FALSE(rig.a.pointer.right_held);
}

}  // namespace
