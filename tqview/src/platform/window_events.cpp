/*
 * Turns one SDL event into a list of shell records and keeps no state between calls. `translate`
 * picks by event type: window changes, keys and touches go through a helper each, while mouse
 * motion, buttons and the wheel are converted in place. A key event can give two records, the
 * other kinds one at most. Kinds without a case give an empty list, and so do mouse motion and
 * buttons that SDL made from a touch.
 */
#include "tqview/src/platform/window_events.hpp"

#include <algorithm>

namespace window_events {

namespace {

using namespace shell;

// Each SDL mask covers the left and the right key, so either Shift sets `shift`.
app::Modifiers modifiers_of(std::uint16_t mod) {
  return app::Modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

// The new size is the caller's drawable in pixels; the numbers inside `w` are in window units and
// would be too small on a high-density display.
std::vector<WindowEvent> window_change(const SDL_WindowEvent& w, PixelSize window) {
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: return {event::Resized{window}};
    case SDL_WINDOWEVENT_CLOSE: return {event::CloseRequested{}};
    case SDL_WINDOWEVENT_FOCUS_GAINED: return {event::Focused{true}};
    case SDL_WINDOWEVENT_FOCUS_LOST: return {event::Focused{false}};
    case SDL_WINDOWEVENT_EXPOSED: return {event::RedrawRequested{}};
    default: return {};
  }
}

// A key event also tells the modifiers held after it, which SDL reports no
// other way.
std::vector<WindowEvent> key(const SDL_KeyboardEvent& k, const std::string& typed) {
  // The modifiers go first, so a handler that takes the list in order knows what is held before it
  // meets the key.
  std::vector<WindowEvent> out{event::ModifiersChanged{modifiers_of(k.keysym.mod)}};
  const auto code = static_cast<std::uint16_t>(k.keysym.scancode);
  // Scancode 0 is SDL's unknown key: only its modifiers are reported.
  if (code != 0) {
    const bool pressed = k.state == SDL_PRESSED;
    out.push_back(event::Key{static_cast<app::KeyCode>(code), pressed, k.repeat != 0,
                             pressed ? typed : std::string()});
  }
  return out;
}

event::MouseButton button_of(std::uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return event::MouseButton::Left;
    case SDL_BUTTON_RIGHT: return event::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return event::MouseButton::Middle;
    case SDL_BUTTON_X1: return event::MouseButton::Back;
    case SDL_BUTTON_X2: return event::MouseButton::Forward;
    default: return event::MouseButton::Other;
  }
}

// SDL places touches from 0 to 1 across the window.
event::Touch touch(const SDL_TouchFingerEvent& f, event::TouchPhase phase, PixelSize window) {
  // The clamp keeps a finger at the edge inside the window: on a width of 800, 0.25 gives 200 and
  // 1.02 gives 800, not 816.
  const double x = std::clamp(static_cast<double>(f.x), 0.0, 1.0) * window.width;
  const double y = std::clamp(static_cast<double>(f.y), 0.0, 1.0) * window.height;
  return event::Touch{phase, static_cast<std::uint64_t>(f.fingerId), x, y};
}

// SDL also reports a touch as mouse events of its own touch device; the
// shell gets the touch itself and ignores those.
bool from_touch(std::uint32_t which) { return which == SDL_TOUCH_MOUSEID; }

}  // namespace

std::vector<WindowEvent> translate(const SDL_Event& e, const Frame& frame,
                                   const std::string& typed) {
  const PixelSize window = frame.drawable;
  const double r = frame.pixel_ratio;
  switch (e.type) {
    case SDL_WINDOWEVENT: return window_change(e.window, window);
    case SDL_QUIT: return {event::CloseRequested{}};
    case SDL_KEYDOWN:
    case SDL_KEYUP: return key(e.key, typed);
    case SDL_MOUSEMOTION:
      if (from_touch(e.motion.which)) return {};
      // At a pixel ratio of 2 the mouse at (100, 50) lands on pixel (200, 100).
      return {event::PointerMoved{e.motion.x * r, e.motion.y * r}};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (from_touch(e.button.which)) return {};
      return {event::Button{button_of(e.button.button), e.button.state == SDL_PRESSED}};
    case SDL_MOUSEWHEEL: {
      // With flipped scrolling SDL reports the opposite sign; negating it keeps positive as away
      // from the user.
      const float dy =
          e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
      return {event::Wheel{true, dy}};
    }
    case SDL_FINGERDOWN: return {touch(e.tfinger, event::TouchPhase::Started, window)};
    case SDL_FINGERMOTION: return {touch(e.tfinger, event::TouchPhase::Moved, window)};
    case SDL_FINGERUP: return {touch(e.tfinger, event::TouchPhase::Ended, window)};
    default: return {};
  }
}

}  // namespace window_events
