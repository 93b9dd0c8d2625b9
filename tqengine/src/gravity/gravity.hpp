#pragma once
// Moving items: each tick every item of the Game's moving-items list moves
// by its velocity under the World's collision rules, bounces off what it
// meets, loses height speed to its gravity and, once it rests, leaves the
// list with a landing that says how far it fell.

#include <cstddef>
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

// A tick's moving items may do this much work, in the World's walk units
// (a quarter of a plain script instruction's time, as scripts are charged):
// their sweeps, and estimates of what the walk count leaves out, above all
// the contact step's lists for each item that moved. In a heap every sweep
// and every such list holds the whole heap: 16,000 items moving together
// cost some 9 billion units, where an item falling among a few dozen others
// costs a few thousand. This is about half of what a tick's scripts may do.
inline constexpr std::uint64_t kTickWork = 80'000'000;

// One tick of one record; false when the record ends (a landing is then
// reported).
bool step(MovingItem& r, Game& g, const StepReport& out);
// Steps every record in order and removes those that ended, and those whose
// flight was stopped, keeping the order of the rest.
void step_all(std::vector<MovingItem>& list, Game& g, const StepReport& out);
// The same while the work of the records stepped stays below `work`; the
// first record is always stepped. The records past that point wait unmoved,
// untouched, and go to the front of the list, ahead of the survivors, so
// that the next tick steps them first. Answers how many wait.
std::size_t step_within(std::vector<MovingItem>& list, Game& g, const StepReport& out,
                        std::uint64_t work);

}  // namespace gravity
