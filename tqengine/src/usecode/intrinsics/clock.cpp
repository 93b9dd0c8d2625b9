/*
 * Answers scripts from counters and flags held in the machine, converting ticks to larger units
 * with truncating division. Apart from stopping the quake, nothing here changes state.
 */
#include "tqengine/src/usecode/intrinsics/clock.hpp"

#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"

namespace intrinsics::clock {

namespace {

constexpr std::uint32_t kTicksPerSecond = 30;
constexpr std::uint32_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::uint32_t kMinutesPerHour = 60;

// Scripts see 32-bit values; the clocks are unsigned, so the largest wrap.
std::int32_t as_result(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

std::int32_t stop_quake(IntrinsicCall& call) {
  call.machine.quake = 0;
  return 0;
}

std::int32_t avatar_in_stasis(IntrinsicCall& call) { return call.machine.avatar_in_stasis ? 1 : 0; }

// Doubled as an unsigned number, so overflow wraps around instead of being undefined.
std::int32_t timer_tick(IntrinsicCall& call) { return as_result(call.machine.tick_counter * 2u); }

std::int32_t game_hours(IntrinsicCall& call) {
  // This counter already holds minutes, not ticks: 135 gives 2.
  return as_result(call.machine.minutes / kMinutesPerHour);
}

std::int32_t minutes(IntrinsicCall& call) {
  // The clock counts ticks, 1800 to the minute, so 5400 gives 3.
  return as_result(call.machine.clock / kTicksPerMinute);
}

std::int32_t seconds(IntrinsicCall& call) {
  // The total, not the remainder within a minute: 5400 ticks give 180.
  return as_result(call.machine.clock / kTicksPerSecond);
}

std::int32_t avatar_can_cheat(IntrinsicCall& call) { return call.machine.cheat_allowed ? 1 : 0; }

std::int32_t yes(IntrinsicCall&) { return 1; }

std::int32_t nothing(IntrinsicCall&) { return 0; }

}  // namespace intrinsics::clock
