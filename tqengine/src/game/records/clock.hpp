#pragma once
// The game's time: the game clock the save keeps, the ticks run since the
// start, the frame time not yet ticked and the hour the schedules last ran
// for. Changed through game/clock.hpp.

#include <cstdint>
#include <optional>

#include "tqdata/src/save_entries.hpp"

namespace game {

// The game clock is the one the save keeps.
inline constexpr std::uint32_t kTicksPerHour = save::kTicksPerHour;
inline constexpr std::uint32_t kTicksPerMinute = save::kTicksPerMinute;
inline constexpr std::uint32_t kNewGameClock = 9 * kTicksPerHour;  // nine o'clock

inline constexpr float kTickSeconds = 0.033333335f;  // 1/30 in single precision
inline constexpr float kMaxFrameSeconds = 0.5f;

}  // namespace game

struct Clock {
  std::uint32_t time = 0;    // the game clock, in ticks
  std::uint32_t ticks = 0;   // ticks run since the Game started
  float accumulator = 0.0f;  // seconds of frames not yet ticked
  std::optional<std::uint32_t> hour_cache;
};
