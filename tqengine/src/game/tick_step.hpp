#pragma once
// The shape of a tick step: each concern's module defines the steps it owns
// in this form, and the tick lists them in order (run/tick.cpp).

#include <cstdint>
#include <vector>

#include "tqengine/src/game/records/moving_items.hpp"
#include "tqengine/src/world/actors.hpp"
#include "tqengine/src/world/touching.hpp"

struct Game;

namespace game {

// What one tick's steps hand to later steps of the same tick.
struct TickScratch {
  std::vector<Unsupported> unsupported;
  // Where the moving items lay before they moved, the items they met and
  // those that came to rest, for the contact and landing steps.
  std::vector<collision::Settling> settled;
  std::vector<Contact> contacts;
  std::vector<Landing> landings;
  // What the tick's searches for a path have cost, in the World's walk
  // units: the followers' and the wanderers' steps share a bound on it.
  std::uint64_t search_work = 0;
  // Processes to finish with 0 once the camera has stepped, in the order
  // the request step and the camera step gathered them.
  std::vector<std::uint16_t> finish;
};

// A step returns false when it ends the tick.
using Step = bool (*)(Game&, TickScratch&);

}  // namespace game
