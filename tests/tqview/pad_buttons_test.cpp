// Controller buttons in the idle pass: screens first, then the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_builder.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/pad_fixture.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqview/src/app/pad_buttons.hpp"
#include "tqview/src/app/pad_game.hpp"
#include "tqview/src/ui/input/menu_perform.hpp"
#include "tqview/src/ui/input/pad_walk.hpp"
#include "tqview/src/ui/pointer/pointer_view.hpp"
#include "tqview/src/ui/screens/events.hpp"

namespace {

using support::ShellRig;

// Controller state without a layer behind it: the tests queue events straight into the state, and
// the next idle pass takes them from there.
struct PadButtons : ::testing::Test {
  ShellRig rig;
  PadButtons() { rig.a.services.pads = PadState{}; }
  // The whole list is handled in one pass, in the order given, so a test can check how one button
  // affects the next.
  void events(std::initializer_list<PadEvent> list) {
    for (const PadEvent& e : list) rig.a.services.pads->events.push_back(e);
    app::about_to_wait(rig.a, rig.loop);
  }
  static PadEvent press(std::uint8_t b) { return {PadEventKind::Pressed, b}; }
  static PadEvent release(std::uint8_t b) { return {PadEventKind::Released, b}; }
};

TEST_F(PadButtons, APressEndsAFilmBeforeAnythingElse) {
  rig.a.screens.film = FilmRun{film::new_player(FilmArchive{}), 0, false};
  rig.a.screens.slider = SliderState{};
  rig.a.touch.touch_active = true;
  // Film, slider and touch buttons are all up at once. The press ends the film and hides the touch
  // buttons, but must not reach the slider underneath.
  events({press(5)});
  EXPECT_FALSE(rig.a.screens.film.has_value());
  EXPECT_TRUE(rig.a.screens.slider.has_value()) << "one press, one taker";
  EXPECT_FALSE(rig.a.touch.touch_active);
}

TEST_F(PadButtons, DriveTheSliderWithTheDpadAndAnswerWithAOrBack) {
  SliderState s;
  s.maximum = 9;
  s.value = 4;
  rig.a.screens.slider = s;
  // Two presses to the right raise the value and D-pad up lowers it again: 4, 5, 6, 5.
  events({press(15), press(15), press(12)});
  EXPECT_EQ(rig.a.screens.slider->value, 5);
  events({press(9)});
  EXPECT_FALSE(rig.a.screens.slider.has_value());
  EXPECT_TRUE(rig.a.input.held_buttons.empty()) << "a screen's button is not held";
}

TEST_F(PadButtons, OnlyBackButtonsEndCredits) {
  rig.a.screens.credits.emplace();
  // These presses are taken while the credits run, yet none of them ends the credits; only the 8
  // below does.
  events({press(0), press(5), press(15)});
  EXPECT_TRUE(rig.a.screens.credits.has_value());
  events({press(8)});
  EXPECT_FALSE(rig.a.screens.credits.has_value());
}

TEST_F(PadButtons, InTheGameButtonsAreHeldUntilReleased) {
  // One button of each sort: 5 makes a request, 0 acts as the left mouse button and 14 is the
  // D-pad's left.
  events({press(5), press(0), press(14)});
  EXPECT_TRUE(rig.a.input.toggle_combat_request) << "RB is command 7";
  EXPECT_EQ(rig.a.input.held_dpad, (std::vector<std::pair<std::int8_t, std::int8_t>>{{-1, 0}}));
  EXPECT_TRUE(rig.a.pointer.left_held);
  EXPECT_EQ(rig.a.pointer.aim_source, 2) << "the mouse placed the pointer";
  // Button 3 was never pressed, so its release takes nothing from the held list, which keeps the
  // others in the order they were pressed.
  events({release(14), release(3)});
  EXPECT_TRUE(rig.a.input.held_dpad.empty());
  EXPECT_EQ(rig.a.input.held_buttons, (std::vector<std::uint8_t>{5, 0}));
  // The mode is set by hand so that the release of everything has something to hand back to the
  // mouse.
  rig.a.pointer.pointer_mode = kPointerController;
  events({{PadEventKind::ReleaseAll, 0}});
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerMouse);
}

TEST_F(PadButtons, ReleaseAllUnderAScreenOnlyClearsTheMouseButtons) {
  // Button 7 is the right trigger and acts as the right mouse button.
  events({press(7)});
  EXPECT_TRUE(rig.a.pointer.right_held);
  // The panel opens while the button is still down. The release must get past it to the pointer,
  // or the right button would stay held with no controller left to let it go.
  rig.a.screens.panel = PanelState{};
  events({{PadEventKind::ReleaseAll, 0}});
  EXPECT_FALSE(rig.a.pointer.right_held);
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
}

TEST_F(PadButtons, ButtonsPastTheTableAreIgnored) {
  // The buttons run from 0 to 15, so 16 is the first number past them and 255 the largest the type
  // can carry.
  events({press(16), press(255)});
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
  // Unknown buttons are still taken off the queue, so they do not come up again in the next pass.
  EXPECT_TRUE(rig.a.services.pads->events.empty());
}

}  // namespace

namespace {

using frame_test::FrameRig;
using pad_test::press;
using pad_test::release;

// The Avatar's world with a fake controller layer; each call is one idle
// pass.
struct PadGame : FrameRig {
  // The base is built first because attaching needs its App. The pointer kept here is shared with
  // the fake layer, so a test can change sticks and events after the layer has been handed over.
  PadGame() : pads(pad_test::attach(a)) {}
  explicit PadGame(Game g) : FrameRig(std::move(g)), pads(pad_test::attach(a)) {}
  void events(std::initializer_list<PadEvent> list) {
    // The events go to the fake layer, not into the App's queue, so this pass also covers the poll
    // that fetches them.
    pads->events.insert(pads->events.end(), list.begin(), list.end());
    clock->advance_ms(16);
    app::about_to_wait(a, loop);
  }
  std::shared_ptr<pad_test::FakePads> pads;
};

TEST(PadJump, AimsFromWhereTheControllerOrMouseLeftThePointer) {
  struct Case {
    const char* name;
    bool walking;
    bool stick_placed;
    std::uint8_t aim;
    bool at_pointer;
  };
  const Case cases[] = {
      {"walking", true, false, 0, false},
      {"the stick placed the pointer", false, true, 1, true},
      {"the mouse placed the pointer", false, false, 2, true},
  };
  for (const Case& c : cases) {
    PadGame rig;
    // A full push to the right makes the Avatar walk, and walking decides the aim before it
    // matters who placed the pointer.
    rig.pads->left = c.walking ? pads::Stick{1.0f, 0} : pads::Stick{0, 0};
    rig.a.pointer.stick_placed = c.stick_placed;
    // A left press is already down when the jump comes, so the jump has to mark its later release
    // as swallowed; otherwise that release would still count as the end of a click.
    rig.a.pointer.left_held = true;
    rig.events({press(app::kPadLt)});
    EXPECT_TRUE(rig.a.input.jump_request) << c.name;
    EXPECT_EQ(rig.a.pointer.aim_source, c.aim) << c.name;
    EXPECT_EQ(rig.a.input.jump_at_pointer, c.at_pointer) << c.name;
    EXPECT_TRUE(rig.a.pointer.swallow_release) << c.name << ": the held left press is used up";
  }
}

TEST(PadJump, NoJumpWhileTheCameraIsFree) {
  PadGame rig;
  rig.a.view.camera_follows = false;
  rig.events({press(app::kPadLt)});
  EXPECT_FALSE(rig.a.input.jump_request);
  // The button is recorded as held although it starts nothing, so its release later finds its
  // entry.
  EXPECT_EQ(rig.a.input.held_buttons, (std::vector<std::uint8_t>{app::kPadLt}));
}

TEST(PadPointer, R3PutsThePointerOnTheAvatar) {
  PadGame rig;
  // The camera is moved off by uneven amounts, so a pointer simply put in the middle of the window
  // would fail.
  rig.a.view.camera = {rig.a.view.camera[0] + 37, rig.a.view.camera[1] - 11};
  rig.events({press(app::kPadR3)});
  const StoredItem s = *world::stored_record(rig.game().world, 1);
  const controls::ViewOrigin o = controls::view_origin(rig.a);
  const double zoom = controls::view_zoom(rig.a);
  // The pointer is turned back from window pixels into the flat picture of the world, by undoing
  // the zoom and adding the view's origin. An Avatar at x 8000, y 4000, z 0 is drawn at 1000
  // across and 1500 down, and the pointer belongs 6 above that, at 1494.
  EXPECT_NEAR(rig.a.pointer.pointer.x / zoom + o.x, s.x / 4 - s.y / 4, 1e-6);
  EXPECT_NEAR(rig.a.pointer.pointer.y / zoom + o.y, s.x / 8 + s.y / 8 - s.z - 6, 1e-6);
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerController);
}

TEST(PadButtonsInTheGame, XAnswersAPendingTargetPickInsteadOfUsing) {
  PadGame rig;
  rig.a.screens.target_pick = TargetPick{0};
  // The press is spent on the pick, which is gone afterwards.
  rig.events({press(app::kPadX)});
  EXPECT_FALSE(rig.a.screens.target_pick);
}

// The release of a button that is neither mouse button nor a direction
// lets go of the left button; A's own release still comes as a release.
TEST(PadButtonsInTheGame, ReleasingAnotherButtonLetsGoOfTheLeftButton) {
  PadGame rig;
  rig.a.view.camera_follows = false;  // a plain press, no combat or jump
  rig.events({press(app::kPadA), press(3), press(app::kPadLt)});
  ASSERT_TRUE(rig.a.pointer.left_held);
  // A is still physically down here: the left button is let go, but A stays in the held list until
  // its own release.
  rig.events({release(3)});
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_EQ(rig.a.input.held_buttons, (std::vector<std::uint8_t>{app::kPadA, app::kPadLt}));
  // LT comes up first and lets go of a left button that is already up, which must do no harm to
  // A's release after it.
  rig.events({release(app::kPadLt), release(app::kPadA)});
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_FALSE(rig.a.pointer.left_press) << "A's release ended the press";
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
}

TEST(PadButtonsInTheGame, ADpadReleaseTakesEveryCopyOfItsDirection) {
  PadGame rig;
  // Two controllers hold right; the first to let go stops both.
  rig.events({press(app::kDpadRight), press(app::kDpadRight), press(app::kDpadUp)});
  // The held directions are summed to (2, -1) and cut down to their signs (1, -1), which is up and
  // right, direction 0.
  EXPECT_EQ(pad::walk_input(rig.a)->direction, 0);
  rig.events({release(app::kDpadRight)});
  EXPECT_EQ(rig.a.input.held_dpad, (std::vector<std::pair<std::int8_t, std::int8_t>>{{0, -1}}));
  // The two lists differ on purpose here: the direction loses both copies, while the button list
  // loses one copy for each release and so keeps the second right.
  EXPECT_EQ(rig.a.input.held_buttons, (std::vector<std::uint8_t>{app::kDpadRight, app::kDpadUp}));
}

TEST(PadButtonsInTheGame, ControllersTurnedOffDropTheirEventsAndLetGo) {
  PadGame rig;
  rig.a.view.camera_follows = false;
  rig.events({press(app::kPadA), press(app::kDpadLeft)});
  ASSERT_TRUE(rig.a.pointer.left_held);
  // The option goes off while buttons are down. No release will be acted on any more, so the next
  // pass itself has to let go of everything.
  rig.a.options.pad = false;
  rig.events({press(app::kDpadUp), press(5)});
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_TRUE(rig.a.input.held_dpad.empty());
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
  // Button 5 would have asked for combat; its event arrived in the same pass and was dropped
  // unread.
  EXPECT_FALSE(rig.a.input.toggle_combat_request);
  EXPECT_TRUE(rig.a.services.pads->events.empty());
}

TEST(PadButtonsInTheGame, AControllerThatGoesReleasesWhatItHeld) {
  PadGame rig;
  rig.a.view.camera_follows = false;
  // A holds the left button, RT the right one and the D-pad a walking direction, so each kind of
  // hold has something to release.
  rig.events({press(app::kPadA), press(app::kDpadDown), press(app::kPadRt)});
  rig.a.pointer.pointer_mode = kPointerController;
  rig.events({pad_test::release_all()});
  EXPECT_FALSE(rig.a.pointer.left_held);
  EXPECT_FALSE(rig.a.pointer.right_held);
  EXPECT_FALSE(pad::walk_input(rig.a));
  EXPECT_TRUE(rig.a.input.held_buttons.empty());
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerMouse);
}

// A game with scripts, its text layer and a question of three replies,
// drawn once so that its replies have their places.
struct PadQuestion : PadGame {
  PadQuestion() : PadGame(support::GameBuilder().scripts().build()) {
    a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
    // A native process stands in for the script that asks. It has to exist before the question,
    // which carries its number, and it receives the answer as its result.
    pid = procs::insert(vm(), std::nullopt, NativeBody{}, 0, 0x20F);
    GameEvent::Ask ask;
    ask.pid = pid;
    for (const char* r : {"YES", "NO", "LATER"}) ask.answers.push_back(text_test::bytes(r));
    ui::handle_event(a, GameEvent{ask});
    send(shell::event::RedrawRequested{});
  }
  UsecodeVm& vm() { return game().scripts->machine; }
  // Valid only while the question is open and the first element: an empty list has no front, and
  // another kind of element makes the get throw.
  const UiQuestion& question() const {
    return std::get<UiQuestion>(a.services.text->elements.front().body);
  }
  // Empty while the process is missing or still running. A finished process whose result names no
  // string gives an empty text, so a test can tell that from no answer yet.
  std::optional<std::string> answer() {
    const Process* p = vm::find(vm(), pid);
    if (!p || !p->finished) return std::nullopt;
    const auto s = heap::string(vm().heap, static_cast<std::uint16_t>(p->result));
    return s ? std::string(s->begin(), s->end()) : std::string();
  }
  std::uint16_t pid = 0;
};

TEST(PadQuestions, TheDpadStepsThroughTheRepliesAndAAnswersTheChosenOne) {
  PadQuestion rig;
  ASSERT_EQ(rig.question().reply_rects.size(), 3u) << "the question was drawn";
  rig.events({press(app::kDpadUp)});  // nothing chosen yet: up takes the last
  EXPECT_EQ(rig.question().hover_index, 2u);
  // From the last reply, 2, a step to the right wraps to 0. Each press is released before the next
  // so that no direction stays held.
  rig.events({release(app::kDpadUp), press(app::kDpadRight), release(app::kDpadRight)});
  EXPECT_EQ(rig.question().hover_index, 0u) << "round past the end";
  rig.events({press(app::kDpadDown), release(app::kDpadDown)});
  const UiRect no = rig.question().reply_rects[1];
  EXPECT_EQ(rig.question().hover_index, 1u);
  // Reply boxes are in interface units and the pointer in window pixels. With a scale of 2, a box
  // at x 10 and 30 wide has its middle at 25 and puts the pointer at 50.
  const double scale = rig.a.view.interface_scale;
  EXPECT_EQ(rig.a.pointer.pointer,
            (PointerPoint{(no.x + no.w / 2.0) * scale, (no.y + no.h / 2.0) * scale}));
  EXPECT_EQ(rig.a.pointer.pointer_mode, kPointerController);
  EXPECT_TRUE(rig.a.input.held_dpad.empty()) << "stepping replies does not walk";
  EXPECT_FALSE(rig.answer());
  // Press and release come in separate passes, as a click on the reply under the pointer; the
  // stepping before it chose a reply without answering.
  rig.events({press(app::kPadA)});
  rig.events({release(app::kPadA)});
  EXPECT_EQ(rig.answer(), "NO");
  EXPECT_EQ(ui::question_count(*rig.a.services.text), 0u);
}

TEST(PadQuestions, XUsesNothingWhileAQuestionIsOpen) {
  PadQuestion rig;
  rig.a.screens.target_pick = TargetPick{0};
  // Without a question this press would clear the pick, as it does in the plain game.
  rig.events({press(app::kPadX)});
  EXPECT_TRUE(rig.a.screens.target_pick) << "the question holds the use";
}

// A game with scripts and its text layer, a book of five pages open: its
// spreads start at pages 0, 2 and 4.
struct PadBook : PadGame {
  PadBook() : PadGame(support::GameBuilder().scripts().build()) {
    a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
    pid = procs::insert(game().scripts->machine, std::nullopt, NativeBody{}, 0, 0x100);
    // The asterisks part the pages, so this text makes five.
    const Bytes text = text_test::bytes("One*Two*Three*Four*Five");
    ui::handle_event(a, GameEvent{GameEvent::Readable{0, pid, 0, 0, text}});
  }
  const UiReadable& book() const {
    return std::get<UiReadable>(a.services.text->elements.front().body);
  }
  // Both events fall into one pass, so nothing is held when the next tap begins.
  void tap(std::uint8_t button) { events({press(button), release(button)}); }
  std::uint16_t pid = 0;
};

TEST(PadBooks, TheDpadTurnsABooksPagesWithinItsBounds) {
  PadBook rig;
  ASSERT_EQ(rig.book().page_lines.size(), 5u);
  // Kept for comparison after the turns: unlike stepping through replies, turning pages leaves the
  // pointer alone.
  const PointerPoint pointer = rig.a.pointer.pointer;
  struct Turn {
    std::uint8_t button;
    std::size_t first_page;
  };
  const Turn turns[] = {
      {app::kDpadLeft, 0},  // nothing before the first spread
      {app::kDpadRight, 2}, {app::kDpadRight, 4}, {app::kDpadLeft, 2},
      {app::kDpadUp, 2},  // up and down turn nothing
      {app::kDpadDown, 2},  {app::kDpadLeft, 0},  {app::kDpadLeft, 0},
      {app::kDpadRight, 2}, {app::kDpadRight, 4},
  };
  for (std::size_t i = 0; i < std::size(turns); ++i) {
    rig.tap(turns[i].button);
    // This stops the test if the book has closed, because reading its page below needs an element
    // in the list.
    ASSERT_EQ(ui::readable_count(*rig.a.services.text), 1u) << "turn " << i;
    EXPECT_EQ(rig.book().first_page, turns[i].first_page) << "turn " << i;
    EXPECT_TRUE(rig.a.input.held_dpad.empty()) << "turn " << i << ": the D-pad does not walk";
  }
  EXPECT_EQ(rig.a.pointer.pointer, pointer);
  // The process must still be waiting here, so that its end below can only come from the last
  // turn.
  EXPECT_FALSE(vm::find(rig.game().scripts->machine, rig.pid)->finished);
  // Past the last spread the book closes and its script goes on.
  rig.tap(app::kDpadRight);
  EXPECT_EQ(ui::readable_count(*rig.a.services.text), 0u);
  EXPECT_TRUE(vm::find(rig.game().scripts->machine, rig.pid)->finished);
}

TEST(PadSaveName, IsTheRegionAndTheGameDay) {
  PadGame rig;
  // Two full days of 648000 and 5 more: the division gives 2, and days count from 1, so this is
  // day 3.
  rig.game().clock.time = 648000 * 2 + 5;
  const std::string name = menu::default_label(rig.a);
  // The ending checked is seven characters long; the region in front of it is left open.
  EXPECT_EQ(name.substr(name.size() - 7), ", day 3") << name;
}

}  // namespace
