#pragma once
// The controllers as the shell sees them between idle passes: the layer,
// the button events not yet handled and the state of the sticks.

#include <deque>
#include <memory>
#include <optional>

#include "tqview/src/platform/pad_layer.hpp"
#include "tqview/src/platform/shell.hpp"

using PadEvent = pads::PadEvent;
using PadEventKind = pads::PadEventKind;

struct PadState {
  std::unique_ptr<pads::Layer> layer;  // none: only what tests queue here
  std::deque<PadEvent> events;         // taken from the layer, handled in order
  pads::Stick left_stick{0, 0};
  pads::Stick right_stick{0, 0};
  bool walking = false;                     // the walking stick or D-pad gives a direction
  bool input_active = false;                // a connected controller holds some input
  std::optional<shell::Instant> last_poll;  // none before the first pass
  float dt = 0;  // seconds since the previous pass, at most 0.1; 0 at the first
};
