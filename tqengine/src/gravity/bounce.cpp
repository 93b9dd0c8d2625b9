/*
 * Works out the new velocity of a moving item that has met something. gravity.cpp calls bounce_off
 * for a blocked move, slide_off where the item cannot rest and bounce_up for a hard landing. Only
 * the record changes here; the item's place does not.
 */
#include "tqengine/src/gravity/bounce.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "tqengine/src/world/sweep.hpp"

namespace gravity {

namespace {

using ::clamp32;

// Casting a NaN or an out-of-range double to an integer is undefined, so both are settled before
// the cast.
std::int32_t clamp32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(v));
}

// -v / d truncating toward zero, kept in range for the smallest v.
std::int32_t reverse(std::int32_t v, std::int64_t d) { return clamp32(-std::int64_t{v} / d); }

std::int32_t at_least_16(std::int32_t v) {
  if (v == 0 || (v > 0 && v < 16)) return 16;
  if (v < 0 && v > -16) return -16;
  return v;
}

}  // namespace

void bounce_off(MovingItem& r, std::uint8_t axes) {
  // The divisor is 1 for a sliding record and 2 otherwise: a vx of 7 becomes -7 or -3.
  const std::int64_t s = 2 - std::int64_t{r.slide != 0 ? 1 : 0};
  if (axes & collision::axis::kX) r.vx = reverse(r.vx, s);
  if (axes & collision::axis::kY) r.vy = reverse(r.vy, s);
  if (axes & collision::axis::kZ) r.vz = reverse(r.vz, 2);
}

void slide_off(MovingItem& r) {
  r.vz = 0;
  r.vx = at_least_16(r.vx);
  r.vy = at_least_16(r.vy);
}

bool bounce_up(MovingItem& r, std::uint32_t draw, bool soft) {
  const std::int32_t fall = r.vz;
  const std::int32_t up = reverse(fall, 3);
  const double speed = static_cast<double>(std::abs(std::int64_t{r.vx}) +
                                           std::abs(std::int64_t{r.vy}) + std::int64_t{up});
  // Runs from -pi/2 to just under pi/2; a draw of 500 gives no turn.
  const double turn = (static_cast<double>(draw % 1000) / 1000.0 - 0.5) * std::numbers::pi;
  const double angle = std::atan2(static_cast<double>(r.vy), static_cast<double>(r.vx)) + turn;
  // The push is added to the old speed: vx 12, vy 0, vz -30 and draw 500 give up 10, speed 22 and
  // vx 34, which a hard floor halves to 17.
  r.vx = clamp32(std::int64_t{r.vx} + clamp32(std::cos(angle) * speed));
  r.vy = clamp32(std::int64_t{r.vy} + clamp32(std::sin(angle) * speed));
  r.vz = up;
  if (soft) {
    r.vx /= 4;
    r.vy /= 4;
    r.vz = reverse(fall, 6);
    // True for a fall speed of at most 5, since 5 / 3 truncates to 1.
    return up >= -1 && up <= 1;
  }
  if (std::abs(std::int64_t{r.vx}) > 2) r.vx /= 2;
  if (std::abs(std::int64_t{r.vy}) > 2) r.vy /= 2;
  return false;
}

}  // namespace gravity
