/*
 * Keeps the frame intervals of a sliding one-second window and sums them up for the readout.
 */
#include "tqview/src/app/frame_times.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

namespace draw {

void push_frame_time(FrameTimes& times, shell::Instant now, shell::Duration interval) {
  const float ms = std::chrono::duration<float, std::milli>(interval).count();
  times.samples.push_back({now, ms});
  // Dropping from the front is enough as long as calls come with a rising `now`, which keeps the
  // oldest sample first.
  while (!times.samples.empty() && now - times.samples.front().at > std::chrono::seconds(1)) {
    times.samples.pop_front();
  }
}

std::optional<FrameTimeStats> frame_time_stats(const FrameTimes& times) {
  if (times.samples.empty()) return std::nullopt;
  std::vector<float> ms;
  ms.reserve(times.samples.size());
  for (const FrameTimeSample& s : times.samples) ms.push_back(s.ms);
  std::sort(ms.begin(), ms.end());
  // For 10, 16, 16 and 40 ms the median is ms[2] = 16, the limit 24, and one interval is slow.
  const float limit = 1.5f * ms[ms.size() / 2];
  const auto slow = std::count_if(ms.begin(), ms.end(), [limit](float v) { return v > limit; });
  return FrameTimeStats{ms.front(), ms.back(), static_cast<std::uint64_t>(slow)};
}

}  // namespace draw
