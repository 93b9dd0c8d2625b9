#pragma once
// The mouse controls' memory of past presses: double clicks on windows,
// items, in combat and with the right button, the middle button's pan, a
// press on an item window, and whether the left press has moved.

#include <cstdint>
#include <optional>

#include "tqview/src/platform/shell.hpp"

// The bars window is pressed as this item.
inline constexpr std::uint16_t kBarsWindow = 0xFFFF;

struct ClickAnchor {
  double x = 0;  // window pixels
  double y = 0;
};

struct ItemClick {
  std::uint16_t item = 0;
  shell::Instant at;
};

struct WindowPress {
  std::uint16_t item = 0;  // kBarsWindow for the bars window
  ClickAnchor anchor;
};

struct ClickState {
  bool moved = false;  // the left press moved more than 6 pixels
  std::optional<ClickAnchor> middle_hold;
  std::optional<WindowPress> window_press;
  std::optional<ItemClick> last_window_click;
  std::optional<ItemClick> last_world_click;
  std::optional<shell::Instant> last_combat_click;
  std::optional<shell::Instant> last_right_press;
  bool paperdoll_button_down = false;  // drawn pressed until the release
};
