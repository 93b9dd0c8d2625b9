#pragma once
// The window's events as the shell handles them, one record per kind. The
// SDL loop makes them with window_events::translate; kinds the shell ignores
// are not translated at all.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <SDL.h>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/platform/shell.hpp"

namespace shell::event {

struct Resized {
  PixelSize size;
  bool operator==(const Resized&) const = default;
};
struct CloseRequested {
  bool operator==(const CloseRequested&) const = default;
};
struct Focused {
  bool on = false;
  bool operator==(const Focused&) const = default;
};
struct Key {
  app::KeyCode key = app::KeyCode::Unidentified;  // the physical key
  bool pressed = false;
  bool repeat = false;  // the platform's auto-repeat
  std::string text;     // what the press types, when anything
  bool operator==(const Key&) const = default;
};
struct ModifiersChanged {
  app::Modifiers modifiers;
  bool operator==(const ModifiersChanged& o) const {
    return modifiers.shift == o.modifiers.shift && modifiers.ctrl == o.modifiers.ctrl &&
           modifiers.alt == o.modifiers.alt;
  }
};
struct PointerMoved {
  double x = 0;  // window pixels
  double y = 0;
  bool operator==(const PointerMoved&) const = default;
};
struct Wheel {
  bool in_lines = true;  // else in pixels
  float dy = 0;          // positive away from the user
  bool operator==(const Wheel&) const = default;
};
enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };
struct Button {
  MouseButton button = MouseButton::Left;
  bool pressed = false;
  bool operator==(const Button&) const = default;
};
enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };
struct Touch {
  TouchPhase phase = TouchPhase::Started;
  std::uint64_t finger = 0;
  double x = 0;  // window pixels
  double y = 0;
  bool operator==(const Touch&) const = default;
};
struct RedrawRequested {
  bool operator==(const RedrawRequested&) const = default;
};

}  // namespace shell::event

namespace shell {

using WindowEvent = std::variant<event::Resized, event::CloseRequested, event::Focused, event::Key,
                                 event::ModifiersChanged, event::PointerMoved, event::Wheel,
                                 event::Button, event::Touch, event::RedrawRequested>;

}  // namespace shell

namespace window_events {

// Where an SDL event lands in the window: the drawable's size in pixels,
// which places touches (SDL gives them from 0 to 1), and the drawable's
// pixels per window unit, which places the mouse (SDL gives it in window
// units).
struct Frame {
  shell::PixelSize drawable;
  double pixel_ratio = 1.0;
};

// The shell's events for one SDL event, in order; empty for kinds the shell
// ignores. A key event first reports the modifiers it leaves held. `typed`
// is the text of the text-input event that came with a key press.
std::vector<shell::WindowEvent> translate(const SDL_Event& event, const Frame& frame,
                                          const std::string& typed = {});

}  // namespace window_events
