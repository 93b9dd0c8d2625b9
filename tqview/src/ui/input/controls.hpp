#pragma once
// The pointer's rules: motion, buttons and the slider's answers (the touch
// gestures are in touch). The world's own clicks, drags and walking come
// with the mouse controls; what is here is what the window's handlers and
// the screens need of them.

#include <cstdint>
#include <optional>
#include <set>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/platform/window_events.hpp"
#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/mouse.hpp"
#include "tqview/src/ui/pointer/pointer_view.hpp"

namespace controls {

// The pointer moved to (x, y) window pixels by the mouse or the controller.
void pointer_moved(App& a, double x, double y);

// One mouse button event, routed to the open screen or the world; a menu's
// choice is carried out through the event loop when one is given.
void mouse_button(App& a, shell::event::MouseButton button, bool pressed,
                  shell::EventLoop* loop = nullptr);

// The slider's answer: it closes, and a script waiting for the number gets
// the value it shows, accepted or cancelled.
void answer_request(App& a, const SliderAnswer& answer);

// The keyboard's walking direction from the held keys (arrows or WASD),
// each of kx, ky -1, 0 or 1.
struct KeyWalk {
  int kx = 0;
  int ky = 0;
  bool operator==(const KeyWalk&) const = default;
};
KeyWalk keyboard_walk(const std::set<app::KeyCode>& held);

}  // namespace controls
