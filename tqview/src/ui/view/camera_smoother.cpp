#include "tqview/src/ui/view/camera_smoother.hpp"

#include <algorithm>
#include <cmath>

namespace view {

namespace {

using Vec = std::array<float, 2>;

// A gap this wide is a jump, taken at once.
constexpr float kSnap = 120.0f;
// Standing, the gap closes in about this long.
constexpr float kCloseTime = 0.1f;
constexpr float kSpeedUp = 0.12f;  // seconds
constexpr float kSlowDown = 0.05f;
constexpr float kArrived = 0.01f;  // pixels
// The walking pull toward the Avatar: 1 - e^(-2 dt) of the average offset.
constexpr float kPull = 2.0f;
// The history never holds more frames than this, whatever the cycle.
constexpr std::size_t kMaxSamples = 512;

float dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1]; }
Vec minus(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1]}; }

Vec snap_to(CameraSmoother& s, Vec target) {
  s.base = target;
  s.velocity = {0, 0};
  return target;
}

// The velocity eased toward the wanted one, quicker when slowing or
// turning than when speeding up; the base moves by it.
void ease_velocity(CameraSmoother& s, Vec wanted, float dt) {
  const bool speeding_up =
      std::hypot(wanted[0], wanted[1]) >= std::hypot(s.velocity[0], s.velocity[1]) &&
      dot(wanted, s.velocity) >= 0;
  const float k = 1.0f - std::exp(-dt / (speeding_up ? kSpeedUp : kSlowDown));
  for (int i = 0; i < 2; ++i) {
    s.velocity[i] += (wanted[i] - s.velocity[i]) * k;
    s.base[i] += s.velocity[i] * dt;
  }
}

Vec standing(CameraSmoother& s, Vec target, Vec d, float dt) {
  s.history->clear();
  ease_velocity(s, {d[0] / kCloseTime, d[1] / kCloseTime}, dt);
  const Vec r = minus(target, s.base);
  if (dot(d, r) < 0 || std::max(std::abs(r[0]), std::abs(r[1])) <= kArrived)
    return snap_to(s, target);
  return s.base;
}

// The history keeps the last walking cycle; the oldest sample counts only
// with the part of its time that lies inside the cycle.
Vec walking(CameraSmoother& s, Vec target, const WalkVelocity& v, float dt) {
  ease_velocity(s, {v.vx, v.vy}, dt);
  const Vec r = minus(target, s.base);
  auto& h = *s.history;
  h.push_back({dt, r[0], r[1]});
  float total = 0;
  for (const CameraSample& c : h) total += c.dt;
  while (h.size() > 1 && (total - h.front().dt >= v.cycle || h.size() > kMaxSamples)) {
    total -= h.front().dt;
    h.pop_front();
  }
  const float rest = total - h.front().dt;
  const float w0 = std::clamp(v.cycle - rest, 0.0f, h.front().dt);
  Vec sum{w0 * h.front().rx, w0 * h.front().ry};
  for (auto it = h.begin() + 1; it != h.end(); ++it) {
    sum[0] += it->dt * it->rx;
    sum[1] += it->dt * it->ry;
  }
  const float weight = w0 + rest;
  if (weight > 0) {
    const float k = 1.0f - std::exp(-kPull * dt);
    s.base[0] += k * sum[0] / weight;
    s.base[1] += k * sum[1] / weight;
  }
  return s.base;
}

}  // namespace

Vec smooth_camera(CameraSmoother& s, bool following, Vec target,
                  const std::optional<WalkVelocity>& walk, float dt) {
  if (!following) {
    s.history.reset();
    return target;
  }
  if (!s.history) {
    s.history.emplace();
    return snap_to(s, target);
  }
  const Vec d = minus(target, s.base);
  // A gap of no number (a camera or target gone wrong) snaps as well.
  if (!(std::max(std::abs(d[0]), std::abs(d[1])) < kSnap)) {
    s.history->clear();
    return snap_to(s, target);
  }
  if (!walk) return standing(s, target, d, dt);
  return walking(s, target, *walk, dt);
}

}  // namespace view
