#pragma once
// The frame intervals of the last second, for the frame-time readout in the
// window's title.

#include <cstdint>
#include <optional>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/records/frame.hpp"

namespace draw {

struct FrameTimeStats {
  float shortest_ms = 0;
  float longest_ms = 0;
  std::uint64_t slow = 0;  // intervals over one and a half times the median
};

// Appends the interval and drops the samples more than one second older
// than `now`; one exactly a second old stays.
void push_frame_time(FrameTimes& times, shell::Instant now, shell::Duration interval);

// None without samples. The median is the sorted interval at n / 2.
std::optional<FrameTimeStats> frame_time_stats(const FrameTimes& times);

}  // namespace draw
