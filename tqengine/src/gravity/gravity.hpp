#pragma once
// Moving items: each tick every item of the Game's moving-items list moves
// by its velocity under the World's collision rules, bounces off what it
// meets, loses height speed to its gravity and, once it rests, leaves the
// list with a landing that says how far it fell.

#include <cstdint>
#include <vector>

#include "tqengine/src/game/game.hpp"

namespace gravity {

// A real throw or fall ends within seconds; a flight this long (five
// minutes) is an item caught bouncing or sliding for ever, and it ends
// where it is, as if it had vanished.
constexpr std::uint32_t kMaxFlightTicks = 30 * 60 * 5;

struct StepReport {
  std::vector<Landing>& landings;
  std::vector<Contact>& contacts;
};

// One tick of one record; false when the record ends (a landing is then
// reported).
bool step(MovingItem& r, Game& g, const StepReport& out);
// Steps every record in order and removes those that ended, and those whose
// flight was stopped, keeping the order of the rest.
void step_all(std::vector<MovingItem>& list, Game& g, const StepReport& out);

}  // namespace gravity
