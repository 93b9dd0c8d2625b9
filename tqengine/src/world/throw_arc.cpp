#include "tqengine/src/world/throw_arc.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace items {

namespace {

// g * k * (k - 1) reaches about 2^97 for the longest flights on a 32-bit
// map, past what 64 bits hold.
__extension__ typedef __int128 Wide;

std::int32_t saturate(Wide v) {
  constexpr Wide lo = std::numeric_limits<std::int32_t>::min();
  constexpr Wide hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// The first tick's rise that makes a k-tick flight end dz higher.
Wide lift(std::int64_t dz, std::int64_t gravity, std::int64_t k) {
  return (Wide{dz} + Wide{gravity} * k * (k - 1) / 2) / k;
}

// The half added before dividing rounds the quotient; the division still
// truncates toward zero, for negative distances too.
std::int32_t per_tick(std::int64_t distance, std::int64_t ticks) {
  return saturate((Wide{distance} + ticks / 2) / ticks);
}

}  // namespace

ThrowArc throw_arc(WorldPoint start, WorldPoint target, std::int32_t speed, std::int32_t gravity) {
  const std::int64_t s = std::max<std::int64_t>(speed, 1);
  const std::int64_t g = std::max<std::int64_t>(gravity, 0);
  const std::int64_t dx = std::int64_t{target.x} - start.x;
  const std::int64_t dy = std::int64_t{target.y} - start.y;
  const std::int64_t dz = std::int64_t{target.z} - start.z;
  const std::int64_t ax = std::llabs(dx);
  const std::int64_t ay = std::llabs(dy);
  const std::int64_t distance = (ax + ay + std::max(ax, ay)) / 2;
  const std::int64_t range = g != 0 ? (2 * s / g) * s : 3000;
  const std::int64_t quarter = s / 4;

  std::int64_t n = (distance + s / 2) / s;
  if (n <= 0) {
    return {0, 0, static_cast<std::int32_t>(dz > 0 ? quarter : -quarter), distance <= range};
  }
  if (lift(dz, g, n) > quarter) {
    // A higher throw than the speed allows: take longer over it.
    if (g != 0 && s / (4 * g) > n) {
      n = s / (4 * g);
    } else if (s > 3) {
      n = std::max(n, dz / quarter);
    }
  }
  const Wide vz = lift(dz, g, n);
  return {per_tick(dx, n), per_tick(dy, n), saturate(vz), vz <= quarter && distance <= range};
}

}  // namespace items
