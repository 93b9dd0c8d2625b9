#pragma once
// The App's pointer: where it is, what placed it, and the mouse's press,
// hold and pan state.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/records/clicks.hpp"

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

// What the system pointer is asked to show: a frame of the game's cursors,
// or the system arrow.
struct CursorWanted {
  bool game_frame = false;
  std::uint32_t frame = 0;  // meaningful only for a game frame
  bool operator==(const CursorWanted&) const = default;
};

// The game's cursors (STATIC/TQMOUSE.SHP) and the system cursors made of
// them for one interface scale and smoothness.
struct CursorSet {
  std::optional<CursorWanted> current;  // none: the next call sets the pointer
  std::vector<Frame> frames;
  std::vector<std::shared_ptr<shell::Cursor>> cache;  // one slot a frame
  std::uint32_t cache_scale = 0;
  bool cache_smooth = false;
  Palette colours;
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
  std::optional<CursorSet> cursors;              // none: the system's own pointer throughout
  std::optional<bool> pointer_shown;             // as last set on the window; none: not yet
  std::optional<std::uint32_t> cursor_override;  // a dragging frame of the mouse controls
  std::optional<shell::Instant> busy_until;      // a click's busy wait shows frame 40
  // The right button's walking windows: it walks until the hold deadline,
  // and in combat not before the tap deadline, so that a double click kicks.
  std::optional<shell::Instant> hold_deadline;
  std::optional<shell::Instant> tap_deadline;
  std::optional<PendingLook> pending_look;
  ClickState clicks;  // the mouse controls' double clicks, pans and window presses
};
