#pragma once
// The shape of a tick step: each concern's module defines the steps it owns
// in this form, and the tick lists them in order (game/run/tick.cpp).

#include <vector>

#include "tqengine/src/world/actors.hpp"

struct Game;

namespace game {

// What one tick's steps hand to later steps of the same tick.
struct TickScratch {
  std::vector<Unsupported> unsupported;
};

// A step returns false when it ends the tick.
using Step = bool (*)(Game&, TickScratch&);

}  // namespace game
