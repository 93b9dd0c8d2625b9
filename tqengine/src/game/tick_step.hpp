#pragma once
// The shape of a tick step: each concern's module defines the steps it owns
// in this form, and the tick lists them in order (game/run/tick.cpp).

#include <cstdint>
#include <vector>

#include "tqengine/src/world/actors.hpp"

struct Game;

namespace game {

// What one tick's steps hand to later steps of the same tick.
struct TickScratch {
  std::vector<Unsupported> unsupported;
  // Processes to finish with 0 once the camera has stepped, in the order
  // the request step and the camera step gathered them.
  std::vector<std::uint16_t> finish;
};

// A step returns false when it ends the tick.
using Step = bool (*)(Game&, TickScratch&);

}  // namespace game
