#pragma once
// The game's time: the tick steps that count it, the frame time that the
// update turns into ticks, and the hour cache of the schedules.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game::clock {

// Tick steps.
bool count_tick(Game& g, TickScratch&);
bool advance(Game& g, TickScratch&);
// When the hour changed, or the cache was forgotten, notes the hour and
// runs the schedules.
bool check_hour(Game& g, TickScratch&);

// A frame's dt, clamped to [0, kMaxFrameSeconds], joins the accumulator.
void add_frame_time(Clock& c, float dt);
// Takes a whole tick's time out of the accumulator when it holds one.
bool take_tick_time(Clock& c);
// A map change drops the frame time not yet ticked.
void drop_frame_time(Clock& c);

// The schedules run on the next tick.
void forget_hour(Clock& c);
// The schedules count as run for the present hour.
void note_hour(Clock& c);
void set_time(Clock& c, std::uint32_t time);

}  // namespace game::clock
