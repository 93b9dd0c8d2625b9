/*
 * Paints a book's cover and turned-up page corners straight into the overlay's RGBA bytes, by
 * computing each pixel from its distance to a shape. Both entry points go through pass, which
 * walks the overlay pixels of a range and gives their centres in interface units, so the shapes
 * are written once for any scale. Distances are negative inside a shape, and multiplying them by
 * the scale gives edges softened over one overlay pixel. Layers blend over what is there, so their
 * order matters: the shadow before the leather, the page's shade before the flap.
 */
#include "tqview/src/ui/text/cover.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace cover {

namespace {

using Rgb = std::array<double, 3>;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

// Calls f(pixel, px, py) for every overlay pixel whose centre, in interface
// units, lies in the range: rows floor(top × s) up to below ceil(bottom × s),
// columns alike; pixels off the overlay are skipped.
template <class F>
void pass(Canvas& overlay, std::int32_t s, double left, double top, double right, double bottom,
          F&& f) {
  const auto row0 = static_cast<std::int64_t>(std::floor(top * s));
  const auto row1 = static_cast<std::int64_t>(std::ceil(bottom * s));
  const auto col0 = static_cast<std::int64_t>(std::floor(left * s));
  const auto col1 = static_cast<std::int64_t>(std::ceil(right * s));
  // Marks the range before clipping; the loops below do the clipping for the pixels written.
  canvas::mark_drawn(overlay, col0, row0, col1, row1);
  for (std::int64_t row = std::max<std::int64_t>(row0, 0);
       row < std::min<std::int64_t>(row1, overlay.height); ++row) {
    for (std::int64_t col = std::max<std::int64_t>(col0, 0);
         col < std::min<std::int64_t>(col1, overlay.width); ++col) {
      std::uint8_t* p = overlay.buffer.data() + (row * overlay.width + col) * 4;
      // The half moves to the pixel's centre: at scale 2, column 5 lies at 5.5 / 2 = 2.75.
      f(p, (static_cast<double>(col) + 0.5) / s, (static_cast<double>(row) + 0.5) / s);
    }
  }
}

// Distance from a box of radius-4 corners, spanning [x0, x1] × [y0, y1]:
// negative inside, 0 on the edge.
struct RoundBox {
  double cx, cy, hx, hy;

  RoundBox(double x0, double y0, double x1, double y1)
      : cx((x0 + x1) / 2), cy((y0 + y1) / 2), hx((x1 - x0) / 2), hy((y1 - y0) / 2) {}

  // Measures to the box shrunk by 4 and then takes 4 off, which rounds the corners. For half sides
  // of 10, the centre gives -6 - 4 = -10, and the square corner gives hypot(4, 4) - 4, about 1.66,
  // so it lies outside.
  double distance(double px, double py) const {
    const double dx = std::abs(px - cx) - (hx - 4);
    const double dy = std::abs(py - cy) - (hy - 4);
    return std::min(std::max(dx, dy), 0.0) + std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) - 4;
  }
};

// Stores colour already weighted by its cover, with alpha alongside: on an all-zero pixel, a
// channel of 200 at c = 0.5 becomes 100 with alpha 128.
void blend(std::uint8_t* p, const Rgb& colour, double c) {
  for (int k = 0; k < 3; ++k) p[k] = to_byte(p[k] * (1 - c) + colour[k] * c);
  p[3] = to_byte(p[3] * (1 - c) + 255 * c);
}

// The box is shifted right and down of the rectangle. Darkness is 0.45 within it and falls with
// the square of the fade, to about 0.11 at 2 units out and nothing at 4, which is why the range
// reaches 4 beyond the box.
void shadow(Canvas& overlay, std::int32_t s, const ScreenRect& r) {
  const double x = r.x, y = r.y, w = r.w, h = r.h;
  const RoundBox box(x - 4, y, x + w + 7, y + h + 7);
  pass(overlay, s, x - 8, y - 4, x + w + 11, y + h + 11,
       [&](std::uint8_t* p, double px, double py) {
         const double fade = 1 - clamp01(box.distance(px, py) / 4);
         const double a = 0.45 * fade * fade;
         if (a > 0) blend(p, {0, 0, 0}, a);
       });
}

// A grain that stays constant over each interface pixel.
double grain(double px, double py) {
  // Going through a signed integer keeps negative coordinates defined, as a negative double cannot
  // be cast to unsigned directly.
  const auto X = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(px)));
  const auto Y = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(py)));
  const std::uint32_t k = ((Y * 19349663U) ^ (X * 73856093U)) >> 7;
  // The remainder runs from 0 to 12, so the grain lies between -6 and 6.
  return static_cast<double>(k % 13) - 6;
}

// The colour darkens from top (t = 0) to bottom (t = 1), red going from 104 to 62 before grain.
// The bands are then chosen by depth inside the edge, and the gold line's half width shrinks with
// scale, from 0.65 at scale 1 to 0.275 at scale 4.
Rgb leather(double d, double t, double px, double py, std::int32_t s) {
  const double k = grain(px, py);
  Rgb c{104 - 42 * t + k, 58 - 26 * t + k, 26 - 16 * t + k};
  if (d > -1) {
    for (double& v : c) v *= 0.55;  // the dark edge
  } else if (d > -1.8) {
    for (double& v : c) v *= 1.18;  // the light bevel
  } else if (std::abs(d + 2.6) < 0.5 / s + 0.15) {
    const Rgb gold{200, 156, 76};  // the gold line
    for (int i = 0; i < 3; ++i) c[i] += 0.8 * (gold[i] - c[i]);
  }
  return c;
}

void leather_pass(Canvas& overlay, std::int32_t s, const ScreenRect& r) {
  const double x = r.x, y = r.y, w = r.w, h = r.h;
  const RoundBox box(x - kLeatherSide, y - 3, x + w + kLeatherSide, y + h + kLeatherFoot);
  pass(overlay, s, x - 5, y - 3, x + w + 5, y + h + 4, [&](std::uint8_t* p, double px, double py) {
    const double d = box.distance(px, py);
    // A pixel centred on the edge is half covered, and one half an overlay pixel further in is
    // fully covered.
    const double c = clamp01(0.5 - d * s);
    if (c <= 0) return;
    const double t = clamp01((py - (y - 3)) / (h + 7));
    blend(p, leather(d, t, px, py, s), c);
  });
}

constexpr double kSqrt2 = 1.4142135623730951;

// Here b runs inward across the page and u upward, both from its corner, and the fold is the line
// b + u = 10. Below it lies the uncovered triangle, beyond it the flap.
void corner_pixel(std::uint8_t* p, double b, double u, std::int32_t s) {
  const double q = b + u;
  // The page under the flap, darker toward the fold.
  const double f1 = std::max({-b, -u, (q - 10) / kSqrt2});
  const double g = clamp01(0.5 - f1 * s);
  if (g > 0) {
    // The shade grows from 0.18 at the corner to 0.32 at the fold; only colour is scaled, alpha
    // stays.
    const double o = 0.32 - 0.14 * clamp01((10 - q) / 10);
    for (int k = 0; k < 3; ++k) {
      p[k] = static_cast<std::uint8_t>(std::clamp(p[k] * (1 - o * g), 0.0, 255.0));
    }
  }
  // L is the distance to a square of side 10 whose inner corner is rounded by 2.5; N also cuts it
  // off at the fold, leaving the flap.
  const double L = std::max(std::max(b - 10, u - 10),
                            std::hypot(std::max(b - 7.5, 0.0), std::max(u - 7.5, 0.0)) - 2.5);
  const double N = std::max(L, (10 - q) / kSqrt2);
  // The flap's own shadow falls just outside it and is gone 2.5 units out, within the 13 units
  // that shade_corner passes over.
  if (q > 10 && L < 2.5 && N > 0) blend(p, {40, 24, 8}, 0.34 * (1 - std::max(L, 0.0) / 2.5));
  const double c = clamp01(0.5 - N * s);
  if (c <= 0) return;
  const double t = clamp01((q - 10) / 10);
  const Rgb paper{246 - 34 * t, 224 - 44 * t, 184 - 50 * t};
  // The outermost overlay pixel or so along the flap's free sides is drawn as a brown outline, the
  // rest as paper that darkens from the fold to the tip.
  blend(p, L > -1.0 / s - 0.05 ? Rgb{126, 92, 52} : paper, c);
}

}  // namespace

void draw_cover(Canvas& overlay, std::int32_t s, const ScreenRect& rect) {
  // The scale is a divisor in pass, so zero must not get through.
  if (s <= 0) return;
  shadow(overlay, s, rect);
  leather_pass(overlay, s, rect);
}

void shade_corner(Canvas& overlay, std::int32_t s, std::int32_t x, std::int32_t y, bool left) {
  if (s <= 0) return;
  const double cx = x, cy = y;
  const double from = left ? cx : cx - 13;
  pass(overlay, s, from, cy - 13, from + 13, cy, [&](std::uint8_t* p, double px, double py) {
    // The right corner is the left one mirrored, so one routine serves both: for a left corner at
    // (100, 200), the point (103, 195) gives b = 3 and u = 5.
    corner_pixel(p, left ? px - cx : cx - px, cy - py, s);
  });
}

}  // namespace cover
