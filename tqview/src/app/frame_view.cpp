/*
 * Works out which rectangle of the world a frame shows from camera, shake, window size and zoom.
 */
#include "tqview/src/app/frame_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace draw {

std::int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  const double lo = std::numeric_limits<std::int32_t>::min();
  const double hi = std::numeric_limits<std::int32_t>::max();
  // The clamp comes first because casting a double outside the integer's range is undefined.
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

std::int32_t round32(double side) {
  // The negated test also catches NaN, which fails each comparison.
  if (!(side > 0)) return 0;
  // The largest multiple of 32 a signed 32-bit side can hold.
  constexpr double kMaxSide = 2147483616.0;
  // A side of 640.5 becomes 641, then 21 * 32 = 672.
  return to_i32(std::min(std::ceil(std::ceil(side) / 32) * 32, kMaxSide));
}

std::array<double, 2> view_origin(const App& a, const FrameView& f) {
  return {a.view.camera[0] + a.view.shake[0] - f.w / (2 * f.zoom),
          a.view.camera[1] + a.view.shake[1] - f.h / (2 * f.zoom)};
}

ScreenRect view_rect(const App& a, const FrameView& f) {
  const auto [x, y] = view_origin(a, f);
  return {to_i32(std::floor(x)), to_i32(std::floor(y)), round32(std::ceil(f.w / f.zoom) + 2),
          round32(std::ceil(f.h / f.zoom) + 2)};
}

}  // namespace draw
