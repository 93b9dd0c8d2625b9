// The quantity slider: its value rules (buttons, knob, keys), its layout
// and drawing, its answers through the mouse and keys, and a script's
// number reaching the waiting process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_gumps_slider.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/fixture_suite.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tqdata/src/flex.hpp"
#include "tqengine/src/items/use.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/screens/slider_draw.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace {

using app::KeyCode;
using frame_test::FrameRig;
using shell::event::MouseButton;
namespace slider_parts = support::fixture_slider;

// Maps palette index i to the grey (i, i, i) with full alpha, so a byte read back from a drawn
// pixel equals the colour index in the art. The drawing tests rely on this when they compare
// pixels with plain numbers.
Palette grey_palette() {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) p.rgba[i * 4 + c] = static_cast<std::uint8_t>(i);
    p.rgba[i * 4 + 3] = 255;
  }
  return p;
}

// Packs the fixture's slider gumps into a flex archive in memory and parses it back, so the art
// goes through the real archive reader without a game folder on disk.
MenuArt slider_art() {
  support::FlexWriter flex;
  support::add_slider_gumps(flex);
  MenuArt art;
  art.gumps = shape::new_archive(*flex::parse(flex.build()));
  art.colours = grey_palette();
  return art;
}

// The slider as a draw at (0, 0) leaves it, the knob 10 pixels wide.
SliderState placed(std::int16_t minimum, std::int16_t maximum, std::int16_t step,
                   std::int16_t value) {
  // Leaves x and y at their defaults, which puts the slider's corner at (0, 0), so pointer
  // positions in the rule tests are also offsets into the slider. The knob width has to be filled
  // in by hand because it is the draw that normally stores it, and both hit testing and the knob's
  // travel depend on it.
  SliderState s;
  s.minimum = minimum;
  s.maximum = maximum;
  s.step = step;
  s.value = value;
  s.knob_width = static_cast<std::int32_t>(slider_parts::kKnobW);
  return s;
}

// ---------------------------------------------------------------------------
// The value rules, one row each: a press at a point, a drag to a point, or a
// key, on a slider at (0, 0) with the fixture's art.

enum class Act { Press, DragTo, Key };

// One row of the rule table, filled by position. `after` follows x, y and key, so each row has to
// give those three even when its act ignores them: a press writes {} for the key, and a key row
// writes 0, 0 for the point. The trailing answer and held button may be left off and then mean
// none.
struct RuleCase {
  const char* what;
  std::int16_t minimum, maximum, step, value;
  Act act;
  std::int32_t x = 0, y = 0;
  KeyCode key = KeyCode::Unidentified;
  std::int16_t after;
  std::optional<SliderAnswer> answer = std::nullopt;
  std::int32_t held = 0;  // the held button afterwards, 0 none
};

// A press or drag centres the knob on the pointer: the offset is x - 55 - 5, clamped to the 75
// pixels the 10 wide knob can travel in its 85 wide track. Pressing at x 100 on 1 to 100 gives 40
// × 99 / 75 = 52, so 53, which drops to 51 on the grid of fives counted from the minimum. At x 139
// the offset 79 clamps to 75 and gives 100, which drops to 96.
TEST(SliderRules, ButtonsKnobAndKeysMoveTheValueWithinItsRange) {
  // Buttons and keys clamp to the range instead of snapping to the grid: 98 plus a step of 7 stops
  // at 100, although the grid from 10 holds 94 and 101. The track can therefore end short of the
  // maximum while the End key reaches it. The extreme range row steps up from 32767, where a
  // 16-bit sum would overflow.
  const RuleCase cases[] = {
      // Buttons on the row at y 17: less at 36, more at 141, accept at 158.
      {"less", 10, 100, 5, 50, Act::Press, 40, 20, {}, 45, {}, 43},
      {"more", 10, 100, 5, 50, Act::Press, 150, 26, {}, 55, {}, 44},
      {"less at the minimum", 10, 100, 5, 10, Act::Press, 36, 17, {}, 10, {}, 43},
      {"more at the maximum", 10, 100, 5, 100, Act::Press, 154, 17, {}, 100, {}, 44},
      {"more stops at the maximum", 10, 100, 7, 98, Act::Press, 141, 17, {}, 100, {}, 44},
      {"accept", 10, 100, 5, 35, Act::Press, 158, 17, {}, 35, SliderAnswer{true, 35}, 42},
      {"above the button row", 10, 100, 5, 50, Act::Press, 40, 16, {}, 50},
      {"right of the less button", 10, 100, 5, 50, Act::Press, 52, 20, {}, 50},
      {"below the buttons, off the track", 10, 100, 5, 50, Act::Press, 40, 27, {}, 50},
      // The knob's track: 85 wide from x 55, from y 17 down the knob's 12.
      {"track's left end", 1, 100, 5, 50, Act::Press, 60, 27, {}, 1},
      {"track's middle", 1, 100, 5, 1, Act::Press, 100, 28, {}, 51},
      {"track's right end snaps down", 1, 100, 5, 1, Act::Press, 139, 20, {}, 96},
      {"past the track's bottom", 1, 100, 5, 7, Act::Press, 100, 29, {}, 7},
      {"left of the track", 1, 100, 5, 7, Act::Press, 54, 28, {}, 7},
      {"negative range", -10, 5, 3, 5, Act::Press, 60, 28, {}, -10},
      {"one value only", 4, 4, 1, 4, Act::Press, 120, 28, {}, 4},
      {"more on one value", 4, 4, 1, 4, Act::Press, 141, 17, {}, 4, {}, 44},
      // Dragging past the ends clamps, and stays on the step grid.
      {"dragged far left", 1, 100, 5, 51, Act::DragTo, -500, 0, {}, 1},
      {"dragged far right", 1, 100, 5, 51, Act::DragTo, 900, 0, {}, 96},
      {"dragged on the grid", 1, 100, 5, 51, Act::DragTo, 76, 0, {}, 21},
      {"dragged on one value", 4, 4, 1, 4, Act::DragTo, 900, 0, {}, 4},
      // Keys by their place on the keyboard.
      {"A", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::KeyA, 45},
      {"left at the minimum", 10, 100, 5, 10, Act::Key, 0, 0, KeyCode::ArrowLeft, 10},
      {"D", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::KeyD, 55},
      {"right past the maximum", 10, 100, 7, 98, Act::Key, 0, 0, KeyCode::ArrowRight, 100},
      {"End", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::End, 100},
      {"Page Up", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::PageUp, 100},
      {"Home", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::Home, 10},
      {"Page Down", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::PageDown, 10},
      {"Enter", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::Enter, 50, SliderAnswer{true, 50}},
      {"keypad Enter", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::NumpadEnter, 50,
       SliderAnswer{true, 50}},
      {"Escape", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::Escape, 50, SliderAnswer{false, 50}},
      {"W", 10, 100, 5, 50, Act::Key, 0, 0, KeyCode::KeyW, 50},
      {"extreme range", -32768, 32767, 1, 32767, Act::Key, 0, 0, KeyCode::ArrowRight, 32767},
  };
  // The art is only read, so the rows share it, while each row gets a fresh state and cannot
  // inherit a drag or a held button from the row before.
  const MenuArt art = slider_art();
  for (const RuleCase& c : cases) {
    SliderState s = placed(c.minimum, c.maximum, c.step, c.value);
    std::optional<SliderAnswer> answer;
    switch (c.act) {
      case Act::Press: answer = slider::click(s, art, c.x, c.y); break;
      case Act::DragTo:
        // drag_to does nothing unless a drag is under way, so the flag is set directly. Going
        // through a press instead would first move the value to the pressed point.
        s.dragging = true;
        slider::drag_to(s, c.x, c.y);
        break;
      case Act::Key: answer = slider::key(s, c.key); break;
    }
    EXPECT_EQ(s.value, c.after) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    // The held button's number counts only while state is 1, so any number kept in an idle slider
    // is read as 0. Key rows expect 0 too: a key changes the value without showing a button as
    // pressed.
    EXPECT_EQ(s.state == 1 ? s.held_button : 0, c.held) << c.what;
  }
}

// With 0 to 75 over 75 pixels of travel, one pixel is worth one unit, so x 60 means 0 and x 70
// means 10. drag_to returns whether the value changed, which is why repeating x 70 yields false
// although the drag is still on. After the release, x 130 would have given 70, but the value stays
// at 10.
TEST(SliderRules, APressOnTheTrackStartsADragThatOnlyTheReleaseEnds) {
  const MenuArt art = slider_art();
  SliderState s = placed(0, 75, 1, 0);
  EXPECT_FALSE(slider::drag_to(s, 120, 0)) << "no drag before a press on the track";
  EXPECT_EQ(s.value, 0);
  slider::click(s, art, 60, 20);
  EXPECT_TRUE(s.dragging);
  EXPECT_TRUE(slider::drag_to(s, 70, 500)) << "the height no longer matters";
  EXPECT_EQ(s.value, 10);
  EXPECT_FALSE(slider::drag_to(s, 70, 0)) << "unchanged";
  slider::release(s);
  EXPECT_FALSE(slider::drag_to(s, 130, 0));
  EXPECT_EQ(s.value, 10);
}

// A button's hit area comes from its picture, so with an empty archive the accept and less
// positions neither answer nor change the state. The track does not need the art: its height falls
// back to 8 pixels, y 17 to 24, and the press at y 20 still starts a drag.
TEST(SliderRules, MissingArtIsNeverHit) {
  const MenuArt none;
  SliderState s = placed(0, 10, 1, 5);
  EXPECT_EQ(slider::click(s, none, 160, 18), std::nullopt);
  EXPECT_EQ(slider::click(s, none, 40, 18), std::nullopt);
  EXPECT_EQ(s.value, 5);
  EXPECT_EQ(s.state, 0);
  slider::click(s, none, 100, 20);
  EXPECT_TRUE(s.dragging) << "the track is still 8 pixels tall without a knob";
}

// ---------------------------------------------------------------------------
// Opening.

TEST(SliderOpen, AStacksPartStartsAtTheWholeStackCappedTo16Bits) {
  // The same rig is reused, so each opening replaces the slider left by the previous case. A
  // quantity of 70,000 does not fit the 16-bit fields and is cut to 32,767, and an empty stack
  // gives a slider whose range is just 0.
  FrameRig rig;
  const SliderTarget to{300, 20, 20, 0};
  const std::pair<std::uint32_t, std::int32_t> cases[] = {{20, 20}, {70'000, 32'767}, {0, 0}};
  for (const auto& [quantity, maximum] : cases) {
    // Cleared before every opening, so the check below proves that this call asked for a redraw
    // and not an earlier one.
    rig.a.frame.dirty = false;
    slider::open_for_split(rig.a, 0, to, 302, quantity);
    ASSERT_TRUE(rig.a.screens.slider);
    const SliderState& s = *rig.a.screens.slider;
    EXPECT_EQ(std::tuple(s.minimum, s.maximum, s.step, s.value),
              std::tuple(0, maximum, 1, maximum));
    EXPECT_EQ(std::tuple(s.purpose, s.target, s.moved_item), std::tuple(0, to, 302));
    EXPECT_TRUE(rig.a.frame.dirty);
  }
}

// ---------------------------------------------------------------------------
// Layout and drawing.

TEST(SliderLayout, TheKnobSharesTheTrackByTheValue) {
  // The knob's offset is 55 + (value - minimum) × 75 / (maximum - minimum), rounded down: 0 in -10
  // to 10 gives 10 × 75 / 20 = 37, so 92. A range of one value would divide by zero and has to be
  // handled apart. The last row needs a product of 32767 × 75, far beyond 16 bits.
  struct Case {
    std::int16_t minimum, maximum, value;
    std::int32_t knob;  // from the slider's left
  };
  const Case cases[] = {
      {5, 5, 5, 55},     // one value: the knob stays at the start
      {3, 4, 3, 55},     // two values: one end ...
      {3, 4, 4, 130},    // ... or the other, 140 less the knob's width
      {0, 75, 30, 85},   // 30 of 75 across 75 pixels
      {-10, 10, 0, 92},  // halfway: 37 of 75
      {0, 32767, 32767, 130},
  };
  for (const Case& c : cases) {
    const SliderState s = placed(c.minimum, c.maximum, 1, c.value);
    EXPECT_EQ(slider::knob_offset(s), c.knob) << c.minimum << ".." << c.maximum << " " << c.value;
  }
}

// An RGBA pixel buffer with a canvas drawing into it. The pixels must be declared before the
// canvas, since members are built in that order and the canvas is made from the buffer. grey reads
// only the red byte, which is enough because the grey palette makes all three channels equal, and
// it does not check its bounds.
struct Screen {
  Screen(std::uint32_t w, std::uint32_t h)
      : pixels(std::size_t{w} * h * 4, 0), canvas(*canvas::make(pixels, w, h)), width(w) {}
  std::uint8_t grey(std::int32_t x, std::int32_t y) const {
    return pixels[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
  }
  std::vector<std::uint8_t> pixels;
  Canvas canvas;
  std::uint32_t width;
};

// Font 0 with a wide, dark minus and narrow, bright other glyphs.
FontSet number_fonts() {
  // Every character code below 128 gets a solid glyph, so any digit leaves grey 250 and only a
  // minus leaves 77. The tests can then recognise the text by colour without knowing the shape of
  // a digit.
  support::ShapeWriter s;
  for (std::uint32_t c = 0; c < 128; ++c) {
    s.add(c == '-' ? support::FramePicture::solid(5, 8, 77)
                   : support::FramePicture::solid(3, 8, 250));
  }
  support::FlexWriter flex;
  flex.set(0, s.build());
  return font::fonts_from_flex(*flex::parse(flex.build()));
}

// Whether the grey appears in the rectangle.
bool holds(const Screen& sc, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
           std::uint8_t grey) {
  // The right and bottom edges are exclusive. The rectangle has to lie within the screen, as grey
  // indexes the buffer directly.
  for (std::int32_t j = y; j < y + h; ++j) {
    for (std::int32_t i = x; i < x + w; ++i) {
      if (sc.grey(i, j) == grey) return true;
    }
  }
  return false;
}

TEST(SliderDraw, CentresTheBodyAndPlacesTheKnobAndHeldButton) {
  MenuArt art = slider_art();
  Screen sc(320, 200);
  SliderState s = placed(0, 75, 1, 30);
  // Zeroed so that the width of 10 checked below can only have come from the draw, which measures
  // the knob's picture.
  s.knob_width = 0;
  s.state = 1;
  s.held_button = 43;
  slider::draw(s, sc.canvas, art, nullptr, grey_palette(), 1, 320, 200);
  const std::int32_t x = (320 - 184) / 2;
  const std::int32_t y = (200 - 40) / 2;
  EXPECT_EQ(std::tuple(s.x, s.y, s.knob_width), std::tuple(x, y, 10));
  EXPECT_EQ(sc.grey(x + 1, y + 1), slider_parts::kBody);
  // Value 30 puts the knob at offset 85, and adding 5 and 6 samples the middle of its 10 by 12
  // picture. The button checks likewise sample inside each picture, where the fixture's pressed
  // frame is grey 60 and the raised one 90.
  EXPECT_EQ(sc.grey(x + 85 + 5, y + 17 + 6), slider_parts::kKnob) << "the knob 30 of 75 along";
  EXPECT_EQ(sc.grey(x + 36 + 5, y + 17 + 5), 60) << "the held button pressed";
  EXPECT_EQ(sc.grey(x + 141 + 5, y + 17 + 5), 90) << "the others up";
  EXPECT_EQ(sc.grey(x + 158 + 5, y + 17 + 5), 90);
  EXPECT_FALSE(holds(sc, x + 17, y + 20, 30, 16, 250)) << "no number without the fonts";
}

TEST(SliderDraw, TheNumberLeadsWithAMinusWhenNegative) {
  MenuArt art = slider_art();
  const FontSet fonts = number_fonts();
  for (const std::int16_t value : {-5, 5}) {
    Screen sc(320, 200);
    SliderState s = placed(-10, 10, 1, value);
    slider::draw(s, sc.canvas, art, &fonts, grey_palette(), 1, 320, 200);
    // Worked out after the draw, because the draw is what sets s.y. The font's largest y offset is
    // taken off so the searched rows begin where its tallest glyph could.
    const std::int32_t top = s.y + 25 - font::max_y_offset(fonts, 0);
    EXPECT_TRUE(holds(sc, s.x + 17, top, 30, 12, 250)) << value;
    // Only the first 5 columns are searched, the width of the minus glyph, so this checks that the
    // sign comes before the digits and is absent for 5.
    EXPECT_EQ(holds(sc, s.x + 17, top, 5, 12, 77), value < 0) << value;
  }
}

// The canvas is 640 by 400 while the layout size stays 320 by 200, so the position is the same 68,
// 80 as at scale 1 and only the drawing doubles. The sample point is near the middle of the knob,
// which now covers 20 by 24 pixels from 2 × (68 + 55).
TEST(SliderDraw, ScalesWithTheArt) {
  MenuArt art = slider_art();
  art::set_look(art, 2, false);
  Screen sc(640, 400);
  SliderState s = placed(0, 75, 1, 0);
  slider::draw(s, sc.canvas, art, nullptr, grey_palette(), 2, 320, 200);
  EXPECT_EQ(std::tuple(s.x, s.y), std::tuple(68, 80)) << "laid out in interface pixels";
  EXPECT_EQ(sc.grey(2 * (68 + 55) + 9, 2 * (80 + 17) + 11), slider_parts::kKnob);
}

// ---------------------------------------------------------------------------
// Answers through the App: the mouse router, the key chain, the script.

struct ScriptRig : FrameRig {
  ScriptRig() : FrameRig(support::GameBuilder().scripts().build()) {
    a.view.interface_scale = 1;
    a.screens.menu_art = slider_art();
  }
  UsecodeVm& vm() { return game().scripts->machine; }
  // Inserts a process with an empty native body to stand in for the script that waits on the
  // slider.
  std::uint16_t waiter() { return procs::insert(vm(), std::nullopt, NativeBody{}, 0, 0x20F); }
  // Gives the result only once the process has finished, so an unanswered slider reads as nothing
  // and cannot be mistaken for an answer of 0.
  std::optional<std::int32_t> answer(std::uint16_t pid) {
    const Process* p = vm::find(vm(), pid);
    return p && p->finished ? std::optional(p->result) : std::nullopt;
  }
  // A script asks for 10 to 100 in fives; the slider is laid out at (0, 0).
  std::uint16_t ask() {
    const auto pid = waiter();
    ui::handle_event(a, GameEvent{GameEvent::Slider{pid, 10, 100, 5}});
    // No frame has been drawn yet, so the width that a draw would store is supplied here. Without
    // it the track positions in these tests would map to other values.
    a.screens.slider->knob_width = static_cast<std::int32_t>(slider_parts::kKnobW);
    return pid;
  }
  // A button event carries no position, so the pointer has to be moved before the event is sent.
  void button(MouseButton b, bool pressed, double x, double y) {
    a.pointer.pointer = {x, y};
    send(shell::event::Button{b, pressed});
  }
};

// The first press steps from 10 to 15 and holds button 44. Letting go resets the state without
// answering the script, and the press on accept closes the slider and finishes the process with
// 15.
TEST(SliderAnswers, ButtonsStepAndAcceptWithTheMouse) {
  ScriptRig rig;
  const auto pid = rig.ask();
  rig.button(MouseButton::Left, true, 150, 20);
  EXPECT_EQ(rig.a.screens.slider->value, 15);
  EXPECT_EQ(rig.a.screens.slider->held_button, 44);
  rig.button(MouseButton::Left, false, 150, 20);
  EXPECT_EQ(rig.a.screens.slider->state, 0) << "the release lets the button go";
  EXPECT_FALSE(rig.answer(pid));
  rig.button(MouseButton::Left, true, 160, 20);
  EXPECT_FALSE(rig.a.screens.slider);
  EXPECT_EQ(rig.answer(pid), 15);
}

// The release must end the drag: x 139 would otherwise clamp to the end of the track and give 100.
TEST(SliderAnswers, TheKnobFollowsThePointerUntilTheRelease) {
  ScriptRig rig;
  rig.ask();
  rig.button(MouseButton::Left, true, 60, 25);
  EXPECT_EQ(rig.a.screens.slider->value, 10);
  rig.a.frame.dirty = false;
  rig.send(shell::event::PointerMoved{100, 300});
  EXPECT_EQ(rig.a.screens.slider->value, 55) << "10 + 40 × 90 / 75 is 58, down to the grid";
  EXPECT_TRUE(rig.a.frame.dirty);
  rig.button(MouseButton::Left, false, 100, 300);
  rig.send(shell::event::PointerMoved{139, 20});
  EXPECT_EQ(rig.a.screens.slider->value, 55) << "released";
}

// Two steps right take 10 to 20, a value that differs from the starting one, so the test can tell
// the current value from the first. Escape and the right button both close the slider, and the
// waiting process still finishes with 20 instead of being left waiting.
TEST(SliderAnswers, CancellingStillHandsTheScriptTheCurrentValue) {
  for (const bool by_key : {true, false}) {
    ScriptRig rig;
    const auto pid = rig.ask();
    rig.key(KeyCode::ArrowRight);
    rig.key(KeyCode::ArrowRight);
    if (by_key) {
      rig.key(KeyCode::Escape);
    } else {
      rig.button(MouseButton::Right, true, 0, 0);
    }
    EXPECT_FALSE(rig.a.screens.slider) << by_key;
    EXPECT_EQ(rig.answer(pid), 20) << by_key;
  }
}

// The demo game's coins ask how many to take, 10 to 100 in fives.
using DemoPurse = support::FixtureGameFolder;

TEST_F(DemoPurse, TheNumberPickedReachesTheWaitingScript) {
  auto game = game::start_or_load(folder(), false, 0, std::nullopt);
  ASSERT_TRUE(game) << game.error().to_string();
  FrameRig rig(std::move(*game));
  const World& w = rig.game().world;
  ItemNumber coins = 0;
  // Items and their numbers are parallel lists, so index i serves both. Removed entries stay in
  // the list and have to be skipped, and 0 stands for not found.
  for (std::size_t i = 0; i < w.items().size() && coins == 0; ++i) {
    const Item& it = w.items()[i];
    if (!it.removed && it.stored.shape == support::fixture_shape::kCoins) coins = w.numbers()[i];
  }
  ASSERT_NE(coins, 0);
  ASSERT_TRUE(items::use_item(rig.game(), coins));
  rig.frames(3);
  ASSERT_TRUE(rig.a.screens.slider);
  // A copy, not a reference: Enter destroys the slider, and the process number in it is still
  // needed afterwards to look up the result.
  const SliderState s = *rig.a.screens.slider;
  EXPECT_EQ(std::tuple(s.purpose, s.minimum, s.maximum, s.step, s.value),
            std::tuple(slider_purpose::kScript, 10, 100, 5, 10));
  rig.frames(5);
  EXPECT_TRUE(rig.a.screens.slider) << "the game waits while the slider is up";
  // End goes to 100 and one step left gives 95, a value that is neither the start nor an end of
  // the range. No frame runs between Enter and the lookup below.
  rig.key(KeyCode::End);
  rig.key(KeyCode::ArrowLeft);
  rig.key(KeyCode::Enter);
  EXPECT_FALSE(rig.a.screens.slider);
  const Process* p = vm::find(rig.game().scripts->machine, s.process);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->finished);
  EXPECT_EQ(p->result, 95);
}

}  // namespace
