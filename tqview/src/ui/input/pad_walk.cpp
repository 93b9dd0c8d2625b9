#include "tqview/src/ui/input/pad_walk.hpp"

#include <algorithm>
#include <cmath>

namespace pad {

namespace {

constexpr float kRunPush = 0.85f;
constexpr float kCarefulPush = 0.35f;

int sign(std::int64_t v) { return (v > 0) - (v < 0); }

// The direction of a sign pair (x right, y down); none for (0, 0).
std::optional<std::uint8_t> direction_of(int sx, int sy) {
  static constexpr std::array<std::array<std::int8_t, 3>, 3> kTable{{
      {6, 7, 0},   // sy -1: sx -1, 0, 1
      {5, -1, 1},  // sy 0
      {4, 3, 2},   // sy 1
  }};
  const std::int8_t d = kTable[static_cast<std::size_t>(sy + 1)][static_cast<std::size_t>(sx + 1)];
  if (d < 0) return std::nullopt;
  return static_cast<std::uint8_t>(d);
}

// The sign pair of an eighth of the circle, counted clockwise from right.
std::pair<int, int> sector_signs(int sector) {
  static constexpr std::array<std::pair<int, int>, 8> kSigns{
      {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
  return kSigns[static_cast<std::size_t>(sector)];
}

// A dead zone of 1 or more would leave no room to push in, and past it
// the scale would turn negative and reverse the stick.
constexpr float kMostDeadZone = 0.95f;

}  // namespace

std::array<float, 2> past_dead_zone(std::array<float, 2> stick, float dead_zone) {
  dead_zone = std::clamp(dead_zone, 0.0f, kMostDeadZone);
  if (std::isnan(dead_zone)) dead_zone = 0.0f;
  const float f = std::hypot(stick[0], stick[1]);
  if (!(f > dead_zone) || f == 0.0f) return {0, 0};
  const float length = std::min((f - dead_zone) / (1.0f - dead_zone), 1.0f);
  return {stick[0] / f * length, stick[1] / f * length};
}

std::optional<PadWalk> walk_from(std::array<float, 2> stick, float dead_zone,
                                 std::span<const std::pair<std::int8_t, std::int8_t>> dpad) {
  const std::array<float, 2> v = past_dead_zone(stick, dead_zone);
  const float g = std::hypot(v[0], v[1]);
  if (g != 0.0f) {
    const float degrees = std::atan2(v[1], v[0]) * 180.0f / 3.14159265f;
    const float t = std::trunc((degrees + 360.0f + 22.5f) / 45.0f);
    const int sector = std::isnan(t) ? 0 : static_cast<int>(t) % 8;
    const auto [sx, sy] = sector_signs(sector);
    return PadWalk{*direction_of(sx, sy), g >= kRunPush, g < kCarefulPush};
  }
  std::int64_t bx = 0;
  std::int64_t by = 0;
  for (const auto& [dx, dy] : dpad) {
    bx += dx;
    by += dy;
  }
  const auto d = direction_of(sign(bx), sign(by));
  if (!d) return std::nullopt;
  return PadWalk{*d, false, false};
}

std::optional<PadWalk> walk_input(const App& a) {
  const auto& pads = a.services.pads;
  if (!pads || !a.options.pad) return std::nullopt;
  const std::array<float, 2> stick = a.options.swap_sticks ? pads->right_stick : pads->left_stick;
  return walk_from(stick, a.options.pad_deadzone, a.input.held_dpad);
}

std::array<float, 2> pointer_stick(const App& a) {
  const auto& pads = a.services.pads;
  if (!pads) return {0, 0};
  return a.options.swap_sticks ? pads->left_stick : pads->right_stick;
}

}  // namespace pad
