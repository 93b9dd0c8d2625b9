/*
 * Counts ticks and game time, runs the schedules when the hour changes, and saves up frame time
 * until it makes whole ticks.
 */
#include "tqengine/src/game/clock.hpp"

#include <algorithm>

#include "tqengine/src/game/schedules.hpp"

namespace game::clock {

bool count_tick(Game& g, TickScratch&) {
  ++g.clock.ticks;
  return true;
}

bool advance(Game& g, TickScratch&) {
  ++g.clock.time;
  return true;
}

bool check_hour(Game& g, TickScratch&) {
  const std::uint32_t hour = g.clock.time / kTicksPerHour;
  // A forgotten cache equals no hour, so the schedules run even within the same hour.
  if (g.clock.hour_cache == hour) return true;
  g.clock.hour_cache = hour;
  schedules::run(g);
  return true;
}

void add_frame_time(Clock& c, float dt) {
  c.accumulator += std::min(kMaxFrameSeconds, std::max(0.0f, dt));
}

bool take_tick_time(Clock& c) {
  if (c.accumulator < kTickSeconds) return false;
  // The remainder stays for later frames.
  c.accumulator -= kTickSeconds;
  return true;
}

void drop_frame_time(Clock& c) { c.accumulator = 0.0f; }

void forget_hour(Clock& c) { c.hour_cache.reset(); }

void note_hour(Clock& c) { c.hour_cache = c.time / kTicksPerHour; }

void set_time(Clock& c, std::uint32_t time) { c.time = time; }

}  // namespace game::clock
