/*
 * Turns a pointer position into one of eight screen directions and a speed from 0 to 2. The first
 * rule works from near the view's middle with integer slopes, the second from a given offset with
 * an angle and two radii. Neither keeps any state.
 */
#include "tqview/src/ui/pointer/mouse.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mouse {

namespace {

// The view's walking centre lies this far below its middle.
constexpr std::int64_t kCentreDrop = 14;

std::uint8_t classic_direction(std::int64_t e, std::int64_t f) {
  if (e == 0) return f > 0 ? 4 : 0;
  // Eight times the slope, truncated: e = 100, f = 50 gives 4, so down-right (3). Diagonals cover
  // sizes of q from 3 to 11.
  const std::int64_t q = 8 * f / e;
  if (std::llabs(q) >= 12) return f > 0 ? 4 : 0;
  if (q < -2) return e < 0 ? 5 : 1;
  if (q > 2) return f > 0 ? 3 : 7;
  return e < 0 ? 6 : 2;
}

std::uint8_t classic_speed(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                           std::int64_t e, std::int64_t f) {
  // The edge bands win over the ring test; in a 640 by 400 view they are 20 pixels deep.
  if (x < w / 32 || x > w - w / 32 || y < h / 20 || y > h - h / 20) return 2;
  return std::llabs(e) >= 31 || std::llabs(f) >= 26 ? 1 : 0;
}

}  // namespace

PointerWalk walk_direction(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // In 64 bits, so that no view size or point overflows the slope.
  const std::int64_t e = std::int64_t{x} - w / 2;
  const std::int64_t f = std::int64_t{y} - h / 2 - kCentreDrop;
  return {classic_direction(e, f), classic_speed(x, y, w, h, e, f)};
}

PointerWalk walk_direction_analogue(std::int32_t dx, std::int32_t dy, std::uint32_t w,
                                    std::uint32_t h) {
  const float x = static_cast<float>(dx);
  const float y = static_cast<float>(dy);
  // Screen diagonals are flattened 2:1, so vertical distances count double.
  const float degrees = std::atan2(x, -2.0f * y) * 180.0f / 3.14159265f;
  // Adding 360 keeps the value positive before truncation and 22.5 centres each sector: -90
  // degrees gives 6.5, so 6 (left).
  const float sector = std::trunc((degrees + 360.0f + 22.5f) / 45.0f);
  const auto direction = static_cast<std::uint8_t>(sector > 0 ? static_cast<int>(sector) % 8 : 0);
  const float d = std::hypot(x, y);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float near = std::max(std::min(fw * 0.125f, fh / 6.0f), 28.0f);
  // A 100 by 100 view gives near 28 and far 67.2, so speed 1 keeps a band even in tiny views.
  const float far = std::max(std::min(fw * 0.4f, fh * 0.4f), near * 2.4f);
  return {direction, static_cast<std::uint8_t>((d >= near ? 1 : 0) + (d >= far ? 1 : 0))};
}

}  // namespace mouse
