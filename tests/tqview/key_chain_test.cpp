// The order in which the screens take a key press, and held keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqview/src/ui/screens/slider.hpp"

namespace {

using app::KeyCode;
using support::ShellRig;

// The true is the after-film flag, which makes the end of the film open the main menu. The player
// runs on an empty archive, as the tests need only a film that is up.
FilmRun a_film() { return FilmRun{film::new_player(FilmArchive{}), 0, true}; }

// The step keeps its default, with which one ArrowRight takes the value from 5 to 6.
SliderState a_slider() {
  SliderState s;
  s.minimum = 0;
  s.maximum = 10;
  s.value = 5;
  return s;
}

// Every screen up at once, with the menus and their art loaded but the menu
// closed; each test takes screens away from the top.
struct KeyChain : ::testing::Test {
  ShellRig rig;
  Screens& s = rig.a.screens;

  KeyChain() {
    s.menu = MenuState{};
    // The quit command opens its menu only when there is art, so an empty MenuArt is put in place
    // for the tests that expect a menu to open.
    s.menu_art = MenuArt{};
  }
  void press(KeyCode key, bool repeat = false) { rig.key(key, true, repeat); }
  // Modifiers arrive as an event of their own, not with the key, so this must be sent before the
  // press it is meant for. The fields are shift, ctrl and alt, in that order.
  void ctrl(bool on) { rig.send(shell::event::ModifiersChanged{app::Modifiers{false, on, false}}); }
  // The window's record of requests, one entry for each call, true for full screen. An empty list
  // shows that F11 never got as far as its command.
  const std::vector<bool>& fullscreen_calls() const { return rig.loop.window->fullscreen_calls; }
};

TEST_F(KeyChain, TheSliderTakesKeysBeforeEveryOtherScreen) {
  s.slider = a_slider();
  s.film = a_film();
  s.credits = CreditsRoll{};
  s.panel = PanelState{};
  press(KeyCode::ArrowRight);
  EXPECT_EQ(s.slider->value, 6);
  press(KeyCode::F11);
  EXPECT_TRUE(fullscreen_calls().empty());
  // Enter closes the slider as an answer. The film beneath would end on any fresh press, so its
  // still being there shows that one press is taken by one screen only.
  press(KeyCode::Enter);
  EXPECT_FALSE(s.slider.has_value());
  EXPECT_TRUE(s.film.has_value()) << "the Enter that closed the slider went no further";
}

TEST_F(KeyChain, AFilmEndsOnAnyPressButNotOnARepeat) {
  s.film = a_film();
  s.credits = CreditsRoll{};
  // A key already down when the film began keeps sending repeats; if those counted, the film would
  // end before it was seen.
  press(KeyCode::KeyX, true);
  EXPECT_TRUE(s.film.has_value());
  press(KeyCode::KeyX);
  EXPECT_FALSE(s.film.has_value());
  // The press ends the film alone, and the credits below it stay up.
  EXPECT_TRUE(s.credits.has_value());
  EXPECT_EQ(s.menu->kind, MenuKind::Main)
      << "an ended film with the after-film flag opens the main menu";
}

TEST_F(KeyChain, CreditsEndOnEscapeOnly) {
  s.credits = CreditsRoll{};
  s.panel = PanelState{};
  // Each of these means something elsewhere: Enter answers a slider, F11 switches full screen and
  // Space jumps. Here none has an effect, and none is recorded as held.
  for (const KeyCode key : {KeyCode::Enter, KeyCode::F11, KeyCode::Space}) press(key);
  EXPECT_TRUE(s.credits.has_value());
  EXPECT_TRUE(fullscreen_calls().empty());
  EXPECT_TRUE(rig.a.input.held_keys.empty());
  press(KeyCode::Escape);
  EXPECT_FALSE(s.credits.has_value());
  EXPECT_EQ(s.menu->kind, MenuKind::Main);
}

TEST_F(KeyChain, TheOptionsPanelPassesOnlyQuitAndFullScreen) {
  s.panel = PanelState{};
  press(KeyCode::KeyC);   // weapon
  press(KeyCode::Space);  // jump
  EXPECT_FALSE(rig.a.input.toggle_combat_request);
  EXPECT_FALSE(rig.a.input.jump_request);
  EXPECT_TRUE(rig.a.input.held_keys.empty());
  // The repeat is sent before the fresh press, while the list is still empty, so a call made by
  // mistake could not hide behind the right one.
  press(KeyCode::F11, true);
  EXPECT_TRUE(fullscreen_calls().empty()) << "a repeat passes nothing";
  press(KeyCode::F11);
  EXPECT_EQ(fullscreen_calls(), std::vector<bool>{true});
  // Q without Ctrl is mapped to no command, so the modifier has to be down first.
  ctrl(true);
  press(KeyCode::KeyQ);
  EXPECT_EQ(s.menu->kind, MenuKind::Quit);
  // The quit menu opens while the panel stays; passing the key on does not close the screen that
  // passed it.
  EXPECT_TRUE(s.panel.has_value());
}

TEST_F(KeyChain, AnOpenMenuPassesQuitAndFullScreenUnlessANameIsBeingTyped) {
  s.menu->kind = MenuKind::Main;
  press(KeyCode::KeyC);
  EXPECT_FALSE(rig.a.input.toggle_combat_request);
  // Two events but one entry below: the repeat adds nothing.
  press(KeyCode::F11, true);
  press(KeyCode::F11);
  EXPECT_EQ(fullscreen_calls(), std::vector<bool>{true});
  // Once text_entry holds a value, even F11 belongs to the typing, and the list keeps its single
  // entry from before.
  s.menu->text_entry = "Iolo";
  press(KeyCode::F11);
  EXPECT_EQ(fullscreen_calls(), std::vector<bool>{true});
  EXPECT_TRUE(rig.a.input.held_keys.empty());
}

TEST_F(KeyChain, TheWorldHoldsKeysAndPerformsTheirCommandsOnce) {
  // One press and two repeats stand for a key held down. Were the command performed on repeats
  // too, the window would flip back and forth and the list would read true, false, true.
  press(KeyCode::F11);
  press(KeyCode::F11, true);
  press(KeyCode::F11, true);
  EXPECT_EQ(fullscreen_calls(), std::vector<bool>{true});
  EXPECT_TRUE(rig.a.options.fullscreen);
  EXPECT_TRUE(rig.a.input.held_keys.contains(KeyCode::F11));
  rig.key(KeyCode::F11, false);
  EXPECT_FALSE(rig.a.input.held_keys.contains(KeyCode::F11));
}

TEST_F(KeyChain, ARepeatOfAWalkingKeyKeepsItHeld) {
  press(KeyCode::KeyW);
  // With the set emptied while the key is still physically down, only its next repeat can put it
  // back. Without that the Avatar would stop walking until the key was pressed anew.
  rig.a.input.held_keys.clear();  // as after a command's input reset
  press(KeyCode::KeyW, true);
  EXPECT_TRUE(rig.a.input.held_keys.contains(KeyCode::KeyW));
  press(KeyCode::Space, true);
  EXPECT_FALSE(rig.a.input.jump_request) << "a repeat never performs a command";
  press(KeyCode::Space);
  EXPECT_TRUE(rig.a.input.jump_request);
}

TEST_F(KeyChain, KeysWithoutAPhysicalCodeAreIgnored) {
  // A film ends on any fresh press of a known key, so its survival shows that the unidentified one
  // was dropped before the screens saw it.
  s.film = a_film();
  press(KeyCode::Unidentified);
  EXPECT_TRUE(s.film.has_value());
  EXPECT_TRUE(rig.a.input.held_keys.empty());
}

// With a question of ten replies open, only the digit row's 1 to 9 pick
// one (through their command); 0 is the music's and the keypad's digits
// have no command. Every one of them is held like any other key.
TEST(KeyChainInTheGame, OnlyTheDigitRowsOneToNinePickReplies) {
  struct Case {
    KeyCode key;
    std::optional<std::string> answer;
  };
  const Case cases[] = {{KeyCode::Digit1, "R1"},          {KeyCode::Digit9, "R9"},
                        {KeyCode::Digit0, std::nullopt},  {KeyCode::Numpad1, std::nullopt},
                        {KeyCode::Numpad9, std::nullopt}, {KeyCode::Numpad0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    // Built anew for each case, because an answered question and a held key would carry over into
    // the next.
    demo_test::DemoApp rig;
    ASSERT_TRUE(rig.game().scripts);
    UsecodeVm& vm = rig.game().scripts->machine;
    // A process with a native body stands in for the script that asks. It stays unfinished until a
    // reply ends it, and the reply becomes its result.
    const auto pid = procs::insert(vm, std::nullopt, NativeBody{}, 0, 0x100);
    GameEvent::Ask ask;
    ask.pid = pid;
    // Ten replies, R1 to R10, so that the last has no key of its own: 0 must not pick it.
    for (int i = 1; i <= 10; ++i) ask.answers.push_back(text_test::bytes("R" + std::to_string(i)));
    ui::take_event(*rig.a.services.text, GameEvent{ask}, rig.game().data->palette, std::nullopt,
                   nullptr);
    rig.key(c.key);
    const Process* p = vm::find(vm, pid);
    ASSERT_TRUE(p);
    // A picked reply takes the question off the text layer; otherwise it is still there, waiting.
    EXPECT_EQ(ui::question_count(*rig.a.services.text), c.answer ? 0u : 1u);
    if (c.answer) {
      ASSERT_TRUE(p->finished);
      // The result is not the text but a 16-bit reference to a string on the machine's heap, so it
      // is narrowed and looked up.
      const auto text = heap::string(vm.heap, static_cast<std::uint16_t>(p->result));
      ASSERT_TRUE(text);
      EXPECT_EQ(std::string(text->begin(), text->end()), *c.answer);
    } else {
      EXPECT_FALSE(p->finished);
    }
    EXPECT_TRUE(rig.a.input.held_keys.contains(c.key));
  }
}

// What one key does to a slider from 1 to 7 with step 2 that stands at 4. An answer is empty while
// the slider stays open; otherwise it holds whether the value was accepted, and the value.
struct SliderKeyCase {
  KeyCode key;
  std::int32_t value;  // afterwards
  std::optional<SliderAnswer> answer;
};

TEST(SliderKeys, MoveTheValueWithinItsRangeOrAnswer) {
  const SliderKeyCase cases[] = {
      {KeyCode::ArrowLeft, 2, std::nullopt},
      {KeyCode::KeyD, 6, std::nullopt},
      {KeyCode::End, 7, std::nullopt},
      {KeyCode::PageDown, 1, std::nullopt},
      {KeyCode::Enter, 4, SliderAnswer{true, 4}},
      {KeyCode::NumpadEnter, 4, SliderAnswer{true, 4}},
      {KeyCode::Escape, 4, SliderAnswer{false, 4}},
      {KeyCode::KeyQ, 4, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case starts again at 4, so ArrowLeft gives 4 - 2 = 2 and KeyD 4 + 2 = 6, whatever the
    // case before it did.
    SliderState s;
    s.minimum = 1;
    s.maximum = 7;
    s.step = 2;
    s.value = 4;
    EXPECT_EQ(slider::key(s, c.key), c.answer) << static_cast<int>(c.key);
    EXPECT_EQ(s.value, c.value) << static_cast<int>(c.key);
  }
  SliderState edge;
  edge.minimum = 1;
  edge.maximum = 7;
  edge.step = 5;
  edge.value = 4;
  // 4 - 5 would be -1, below the range, so the value is held at 1.
  slider::key(edge, KeyCode::ArrowLeft);
  EXPECT_EQ(edge.value, 1) << "a step past the minimum stops there";
}

}  // namespace
