/*
 * Computes the two screen animations in integers, on state the caller holds. A fade blends each
 * matrix entry from start to target by the ticks left. The ramp walks the level up a sorted table
 * and reports its arrival once.
 */
#include "tqengine/src/usecode/fade.hpp"

#include <algorithm>

namespace fade {

namespace {

constexpr ColourMatrix kTransforms[8] = {
    {2048, 0, 0, 0, 0, 2048, 0, 0, 0, 0, 2048, 0},
    {768, 1024, 256, 0, 768, 1024, 256, 0, 768, 1024, 256, 0},
    {0, 0, 0, 0, 0, 2048, 0, 0, 0, 0, 2048, 0},
    {704, 256, 64, 384, 192, 768, 64, 384, 192, 256, 576, 384},
    {1408, 512, 128, 384, 192, 1280, 64, 0, 0, 0, 1024, 0},
    {3328, -1024, -256, 0, -768, 3072, -256, 0, -768, -1024, 3840, 0},
    {0, 0, 2048, 0, 2048, 0, 0, 0, 0, 2048, 0, 0},
    {0, 2048, 0, 0, 0, 0, 2048, 0, 2048, 0, 0, 0},
};

// Eased from 0 to 32768 (upside down) in 30 moves and on back to 0 in 30.
constexpr std::uint16_t kLevels[] = {
    8,     63,    211,   493,   945,   1594,  2459,  3552,  4870,  6406,  8139,  10042,
    12078, 14207, 16384, 18561, 20690, 22726, 24629, 26362, 27898, 29216, 30308, 31174,
    31823, 32274, 32556, 32704, 32760, 32768, 32775, 32831, 32979, 33261, 33713, 34362,
    35227, 36320, 37638, 39174, 40907, 42810, 44846, 46975, 49152, 51328, 53457, 55494,
    57396, 59129, 60665, 61984, 63076, 63942, 64591, 65042, 65324, 65472, 65528,
};

}  // namespace

ColourMatrix start(std::uint16_t kind) { return kTransforms[kind < 8 ? kind : 0]; }

void step(FadeState& fade) {
  if (!fade.active) return;
  const std::int32_t left = fade.steps_left;
  // At least 1, as the blend divides by it.
  const std::int32_t total = std::max(fade.total_steps, 1);
  for (std::size_t i = 0; i < fade.current.size(); ++i) {
    // In 32 bits, truncating toward zero.
    const std::int32_t mixed = left * fade.start[i] + (total - left) * fade.target[i];
    fade.current[i] = static_cast<std::int16_t>(mixed / total);
  }
  // The tick at 0 still blends: 4 steps weigh the start by 4/4, 3/4, 2/4, 1/4 and 0/4 over five
  // ticks, landing exactly on the target.
  if (left > 0) {
    fade.steps_left = left - 1;
  } else {
    fade.active = false;
  }
}

std::array<float, 12> matrix(const FadeState& fade) {
  std::array<float, 12> out{};
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(fade.current[i]) / 2048.0f;
  return out;
}

bool level_ramp(LevelRamp& ramp) {
  if (ramp.level == ramp.target) return false;
  const std::uint32_t before = ramp.counter++;
  // From a counter of 0, the first tick waits and the second moves.
  if (before % 2 == 0) return false;
  // Strictly greater, so 32768 goes to 32775, while 65528 finds the end and wraps to 0. Only
  // equality stops the ramp, so a target must be 0 or a table entry.
  const auto* next = std::upper_bound(std::begin(kLevels), std::end(kLevels), ramp.level);
  ramp.level = next == std::end(kLevels) ? 0 : *next;
  return ramp.level == ramp.target;
}

}  // namespace fade
