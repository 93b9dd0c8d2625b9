#pragma once
// The App's keyboard and controller input: what is held, the modifiers and
// focus as last reported, and the Avatar's one-shot requests that the frame
// loop folds into its input.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "tqview/src/platform/keymap.hpp"

struct InputState {
  app::Modifiers modifiers;
  bool focused = true;
  std::set<app::KeyCode> held_keys;                            // pressed and not yet released
  std::vector<std::uint8_t> held_buttons;                      // controller buttons, in press order
  std::vector<std::pair<std::int8_t, std::int8_t>> held_dpad;  // D-pad directions (x, y)
  bool jump_request = false;
  bool jump_at_pointer = false;
  bool toggle_combat_request = false;
  bool swing_request = false;
  bool kick_request = false;
  bool block_request = false;
};
