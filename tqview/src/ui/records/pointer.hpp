#pragma once
// The App's pointer: where it is, what placed it, and the mouse's press,
// hold and pan state.

#include <cstdint>
#include <optional>

#include "tqview/src/platform/shell.hpp"

inline constexpr std::uint8_t kPointerMouse = 0;
inline constexpr std::uint8_t kPointerController = 1;
inline constexpr std::uint8_t kPointerWalking = 2;
inline constexpr std::uint8_t kAimMouse = 255;

struct PointerPoint {
  double x = 0;
  double y = 0;
  bool operator==(const PointerPoint&) const = default;
};

// A single click's look, made once no second click came in time.
struct PendingLook {
  std::uint16_t item = 0;
  shell::Instant at;
};

// The primary button's press as the mouse rules keep it.
struct MousePress {
  shell::Instant at;
  PointerPoint point;
};

struct PointerState {
  PointerPoint pointer;                  // window pixels; the window's centre once it exists
  PointerPoint raw_pointer{-1.0, -1.0};  // the last pointer-move event's point
  std::uint8_t pointer_mode = kPointerMouse;
  std::uint8_t aim_source = kAimMouse;
  bool left_held = false;
  bool right_held = false;
  std::optional<MousePress> left_press;  // a press not yet a click, drag or pan
  bool holding = false;                  // the left button holds the Avatar's block or walk
  bool panning = false;                  // the left button drags the free camera
  bool swallow_release = false;          // the next left release does nothing
  bool stick_placed = false;             // the controller's stick, not the mouse, moved it last
  std::optional<std::uint32_t> software_cursor;  // frame number
  // The right button's walking windows: it walks until the hold deadline,
  // and in combat not before the tap deadline, so that a double click kicks.
  std::optional<shell::Instant> hold_deadline;
  std::optional<shell::Instant> tap_deadline;
  std::optional<PendingLook> pending_look;
};
