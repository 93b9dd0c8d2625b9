// SDL's events made into the shell's own.
#include <gtest/gtest.h>

#include "tqview/src/platform/window_events.hpp"

namespace {

namespace ev = shell::event;
using shell::WindowEvent;
using window_events::translate;

// A drawable of 1000 x 500 pixels with two pixels to each of SDL's window units. Mouse positions
// are multiplied by the factor, while touches are placed by the size.
const window_events::Frame kFrame{{1000, 500}, 2.0};

// The other fields stay zero, so a size event carries 0 x 0 itself; the Resized event expected
// below can only take its 1000 x 500 from the frame.
SDL_Event window_event(std::uint8_t kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = kind;
  return e;
}

// Makes a key event whose pressed state agrees with its type, as SDL sends it.
SDL_Event key_event(std::uint32_t type, SDL_Scancode code, std::uint16_t mod, bool repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  return e;
}

TEST(WindowEvents, WindowChanges) {
  struct Case {
    std::uint8_t kind;
    std::vector<WindowEvent> out;
  };
  const Case cases[] = {
      {SDL_WINDOWEVENT_SIZE_CHANGED, {ev::Resized{{1000, 500}}}},
      {SDL_WINDOWEVENT_CLOSE, {ev::CloseRequested{}}},
      {SDL_WINDOWEVENT_FOCUS_GAINED, {ev::Focused{true}}},
      {SDL_WINDOWEVENT_FOCUS_LOST, {ev::Focused{false}}},
      {SDL_WINDOWEVENT_EXPOSED, {ev::RedrawRequested{}}},
      {SDL_WINDOWEVENT_MOVED, {}},
      {SDL_WINDOWEVENT_ENTER, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translate(window_event(c.kind), kFrame), c.out) << int{c.kind};
  }
}

// The modifiers are sent before the key, so a handler of the key already knows them. Their order
// is shift, control, alt, and the left and right keys count alike. The release is given the text
// "x" and must drop it, since only a press types. A key with no known code still reports its
// modifiers but gives no Key event.
TEST(WindowEvents, KeysCarryTheirPhysicalCodeModifiersRepeatAndText) {
  const auto down =
      translate(key_event(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_LCTRL, true), kFrame, "q");
  EXPECT_EQ(down, (std::vector<WindowEvent>{ev::ModifiersChanged{{false, true, false}},
                                            ev::Key{app::KeyCode::KeyQ, true, true, "q"}}));
  const auto up = translate(key_event(SDL_KEYUP, SDL_SCANCODE_F11, KMOD_RSHIFT | KMOD_LALT, false),
                            kFrame, "x");
  EXPECT_EQ(up, (std::vector<WindowEvent>{ev::ModifiersChanged{{true, false, true}},
                                          ev::Key{app::KeyCode::F11, false, false, ""}}));
  const auto unknown = translate(key_event(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, 0, false), kFrame);
  EXPECT_EQ(unknown, (std::vector<WindowEvent>{ev::ModifiersChanged{}}));
}

TEST(WindowEvents, TheMouseInDrawablePixels) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 20;
  // 10 and 20 window units times the factor 2.0 are pixels 20 and 40.
  EXPECT_EQ(translate(motion, kFrame), (std::vector<WindowEvent>{ev::PointerMoved{20, 40}}));
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.state = SDL_PRESSED;
  EXPECT_EQ(translate(button, kFrame),
            (std::vector<WindowEvent>{ev::Button{ev::MouseButton::Right, true}}));
  button.type = SDL_MOUSEBUTTONUP;
  button.button.button = SDL_BUTTON_X1;
  button.button.state = SDL_RELEASED;
  EXPECT_EQ(translate(button, kFrame),
            (std::vector<WindowEvent>{ev::Button{ev::MouseButton::Back, false}}));
}

// SDL can report a touch a second time as mouse input, marked with SDL_TOUCH_MOUSEID. Fingers are
// translated from their own events, so letting these through would make one touch act twice.
TEST(WindowEvents, TheMouseEventsSdlMakesOfATouchAreDropped) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(translate(motion, kFrame).empty());
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(translate(button, kFrame).empty());
}

TEST(WindowEvents, WheelInLinesAwayFromTheUser) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only preciseY is set and the whole-step field stays 0, so the 1.5 has to come from the precise
  // value; the whole steps would lose the fraction.
  wheel.wheel.preciseY = 1.5f;
  EXPECT_EQ(translate(wheel, kFrame), (std::vector<WindowEvent>{ev::Wheel{true, 1.5f}}));
  // With a flipped direction SDL reports the opposite sign, so the amount is negated to keep one
  // meaning for the rest of the program.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_EQ(translate(wheel, kFrame), (std::vector<WindowEvent>{ev::Wheel{true, -1.5f}}));
}

TEST(WindowEvents, TouchesArePlacedInTheDrawable) {
  struct Case {
    std::uint32_t type;
    float x, y;
    ev::Touch out;
  };
  // SDL gives finger positions as fractions of the window: 0.5 * 1000 = 500 and 0.25 * 500 = 125,
  // with no use of the factor 2.0. A finger beyond the edge is held to the drawable, so 1.5
  // becomes 1000 and -0.5 becomes 0.
  const Case cases[] = {
      {SDL_FINGERDOWN, 0.5f, 0.25f, {ev::TouchPhase::Started, 3, 500, 125}},
      {SDL_FINGERMOTION, 1.0f, 1.0f, {ev::TouchPhase::Moved, 3, 1000, 500}},
      {SDL_FINGERUP, 1.5f, -0.5f, {ev::TouchPhase::Ended, 3, 1000, 0}},  // clamped
  };
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = c.x;
    e.tfinger.y = c.y;
    EXPECT_EQ(translate(e, kFrame), (std::vector<WindowEvent>{c.out})) << c.type;
  }
}

TEST(WindowEvents, QuitAsksToClose) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(translate(quit, kFrame), (std::vector<WindowEvent>{ev::CloseRequested{}}));
  // An event type the shell has no use for gives an empty list, not an error.
  SDL_Event other{};
  other.type = SDL_DROPFILE;
  EXPECT_TRUE(translate(other, kFrame).empty());
}

}  // namespace
