// The controller layer over SDL's virtual controllers: buttons, triggers,
// sticks, and a controller that goes away.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>

#include "tqview/src/platform/pad_layer.hpp"
#include "tqview/src/ui/input/pad.hpp"

namespace {

using pads::PadEvent;
using pads::PadEventKind;

constexpr std::int16_t kRest = -32768;  // a virtual trigger's rest

// A virtual controller attached while it lives, every axis at rest.
struct VirtualPad {
  // A failed attach leaves the index negative and the joystick null, which is why the tests check
  // the index before they press anything.
  VirtualPad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return;
    joystick = SDL_JoystickOpen(index);
    // SDL reads a virtual trigger over the axis's whole range, so an axis left at 0 would look
    // half pulled. Both go to the low end before the layer polls for the first time.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kRest);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kRest);
  }
  ~VirtualPad() { detach(); }
  // May be called twice, by a test and then by the destructor: the fields are reset, so the second
  // call does nothing. The joystick is closed before its device is taken away.
  void detach() {
    if (joystick) SDL_JoystickClose(joystick);
    joystick = nullptr;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    index = -1;
  }
  // The new state is only stored here; events come of it when SDL next updates its joysticks,
  // which the tests leave to the layer's poll.
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis a, std::int16_t v) {
    SDL_JoystickSetVirtualAxis(joystick, a, v);
  }

  int index = -1;
  SDL_Joystick* joystick = nullptr;
};

struct PadLayer : ::testing::Test {
  void SetUp() override {
    // The layer is open before the test body runs and closes after it, so a VirtualPad in the body
    // lives wholly within the layer's time.
    auto opened = pads::open_sdl();
    ASSERT_TRUE(opened) << opened.error().to_string();
    layer = std::move(*opened);
  }
  void TearDown() override {
    // The layer closes first, so that whatever its closing queues is flushed too and cannot reach
    // the next test.
    layer.reset();
    // What SDL queued for the window's loop, which no loop reads here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  std::unique_ptr<pads::Layer> layer;
};

PadEvent pressed(std::uint8_t b) { return {PadEventKind::Pressed, b}; }
PadEvent released(std::uint8_t b) { return {PadEventKind::Released, b}; }

TEST_F(PadLayer, ButtonsAndTriggersArriveInOrderWithTheirNumbers) {
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  EXPECT_TRUE(layer->poll().events.empty()) << "a new controller presses nothing";
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  pad.button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad.button(SDL_CONTROLLER_BUTTON_GUIDE, true);  // not one of the sixteen
  pads::PadPoll p = layer->poll();
  // These are the layer's own numbers, not SDL's: SDL counts the right stick's button as 8 and
  // D-pad up as 11, here they are 11 and 12.
  EXPECT_EQ(p.events, (std::vector<PadEvent>{pressed(0), pressed(11), pressed(12)}));
  EXPECT_TRUE(p.input_active);
  // A trigger is a button past half its travel: a virtual axis of -3000
  // reads 0.45 of it, 3000 reads 0.55.
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -3000);
  EXPECT_TRUE(layer->poll().events.empty());
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 3000);
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  EXPECT_EQ(layer->poll().events, (std::vector<PadEvent>{pressed(6), pressed(7)}));
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000);  // still held: no second press
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kRest);
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  // The left trigger at 20000 reads about 0.81 of its travel, still past half, so only the right
  // trigger and A report a change.
  EXPECT_EQ(layer->poll().events, (std::vector<PadEvent>{released(7), released(0)}));
}

TEST_F(PadLayer, ReportsTheSticksRightAndDown) {
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // A negative y is up, as on the screen.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 16384);
  const pads::PadPoll p = layer->poll();
  // The axis reaches one step further down than up, yet both ends must come out as exactly full
  // length.
  EXPECT_EQ(p.left, (pads::Stick{1.0f, -1.0f}));
  EXPECT_NEAR(p.right[0], 0.0f, 1e-4f);
  EXPECT_NEAR(p.right[1], 0.5f, 1e-4f);
  EXPECT_TRUE(p.input_active);
  // Centred sticks with nothing held count as no input, which lets the loop go back to its longer
  // sleep.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
  EXPECT_FALSE(layer->poll().input_active);
}

TEST_F(PadLayer, AControllerThatGoesReleasesEverything) {
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  // The stick pushed at the same time gives no event; it shows only in the poll's stick values.
  EXPECT_EQ(layer->poll().events, (std::vector<PadEvent>{pressed(1)}));
  pad.detach();
  const pads::PadPoll p = layer->poll();
  // SDL lets go of the held button itself before the controller goes.
  EXPECT_EQ(p.events, (std::vector<PadEvent>{released(1), {PadEventKind::ReleaseAll, 0}}));
  // The stick was at full push when the controller went. It has to read as centred now, or the
  // last push would go on moving the pointer.
  EXPECT_EQ(p.right, (pads::Stick{0, 0}));
  EXPECT_FALSE(p.input_active);
}

TEST(PadOpen, WithoutAControllerLayerThePlayerGoesOnAndSaysSo) {
  App a;
  std::ostringstream errors;
  // The function that opens the layer is passed in, so the failure can be produced without SDL.
  pad::open(a, errors, [] {
    return ErrorResult<std::unique_ptr<pads::Layer>>(fail(Error("no joystick support")));
  });
  EXPECT_EQ(errors.str(), "no game controllers: no joystick support\n");
  // The state stays empty rather than holding a missing layer, and code that asks for controllers
  // takes that as having none.
  EXPECT_FALSE(a.services.pads);
}

}  // namespace
