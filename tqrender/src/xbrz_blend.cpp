// The second half of the xBRZ scaler: blending the marked corners of one
// output block. Every corner is handled as the bottom-right corner of a
// rotated view of the 3x3 neighbourhood:
//
//   a b c
//   d e f      e is the pixel, its corner lies between f, h and i
//   g h i

#include <array>
#include <cmath>
#include <span>

#include "tqrender/src/xbrz_detail.hpp"

namespace xbrz::detail {

namespace {

// Moves output pixel (row, column) of the block a fraction m / n of the way
// toward the blend colour; m == n places the colour itself.
struct Step {
  std::uint8_t row;
  std::uint8_t column;
  std::uint8_t m;
  std::uint8_t n;
};

struct Shapes {
  std::span<const Step> shallow;  // steep is its transpose
  std::span<const Step> steep_and_shallow;
  std::span<const Step> diagonal;
  std::span<const Step> corner;
};

constexpr Step kShallow2[] = {{1, 0, 1, 4}, {1, 1, 3, 4}};
constexpr Step kBoth2[] = {{1, 0, 1, 4}, {0, 1, 1, 4}, {1, 1, 5, 6}};
constexpr Step kDiagonal2[] = {{1, 1, 1, 2}};
constexpr Step kCorner2[] = {{1, 1, 21, 100}};

constexpr Step kShallow3[] = {{2, 0, 1, 4}, {1, 2, 1, 4}, {2, 1, 3, 4}, {2, 2, 1, 1}};
constexpr Step kBoth3[] = {{2, 0, 1, 4}, {0, 2, 1, 4}, {2, 1, 3, 4}, {1, 2, 3, 4}, {2, 2, 1, 1}};
constexpr Step kDiagonal3[] = {{1, 2, 1, 8}, {2, 1, 1, 8}, {2, 2, 7, 8}};
constexpr Step kCorner3[] = {{2, 2, 45, 100}};

constexpr Step kShallow4[] = {{3, 0, 1, 4}, {2, 2, 1, 4}, {3, 1, 3, 4},
                              {2, 3, 3, 4}, {3, 2, 1, 1}, {3, 3, 1, 1}};
constexpr Step kBoth4[] = {{3, 1, 3, 4}, {1, 3, 3, 4}, {3, 0, 1, 4}, {0, 3, 1, 4},
                           {2, 2, 1, 3}, {3, 3, 1, 1}, {3, 2, 1, 1}, {2, 3, 1, 1}};
constexpr Step kDiagonal4[] = {{3, 2, 1, 2}, {2, 3, 1, 2}, {3, 3, 1, 1}};
constexpr Step kCorner4[] = {{3, 3, 68, 100}, {3, 2, 9, 100}, {2, 3, 9, 100}};

constexpr Step kShallow5[] = {{4, 0, 1, 4}, {3, 2, 1, 4}, {2, 4, 1, 4}, {4, 1, 3, 4}, {3, 3, 3, 4},
                              {4, 2, 1, 1}, {4, 3, 1, 1}, {4, 4, 1, 1}, {3, 4, 1, 1}};
constexpr Step kBoth5[] = {{0, 4, 1, 4}, {2, 3, 1, 4}, {1, 4, 3, 4}, {4, 0, 1, 4},
                           {3, 2, 1, 4}, {4, 1, 3, 4}, {3, 3, 2, 3}, {2, 4, 1, 1},
                           {3, 4, 1, 1}, {4, 4, 1, 1}, {4, 2, 1, 1}, {4, 3, 1, 1}};
constexpr Step kDiagonal5[] = {{4, 2, 1, 8}, {3, 3, 1, 8}, {2, 4, 1, 8},
                               {4, 3, 7, 8}, {3, 4, 7, 8}, {4, 4, 1, 1}};
constexpr Step kCorner5[] = {{4, 4, 86, 100}, {4, 3, 23, 100}, {3, 4, 23, 100}};

constexpr Step kShallow6[] = {{5, 0, 1, 4}, {4, 2, 1, 4}, {3, 4, 1, 4}, {5, 1, 3, 4},
                              {4, 3, 3, 4}, {3, 5, 3, 4}, {5, 2, 1, 1}, {5, 3, 1, 1},
                              {5, 4, 1, 1}, {5, 5, 1, 1}, {4, 4, 1, 1}, {4, 5, 1, 1}};
constexpr Step kBoth6[] = {{0, 5, 1, 4}, {2, 4, 1, 4}, {1, 5, 3, 4}, {3, 4, 3, 4},
                           {5, 0, 1, 4}, {4, 2, 1, 4}, {5, 1, 3, 4}, {4, 3, 3, 4},
                           {2, 5, 1, 1}, {3, 5, 1, 1}, {4, 5, 1, 1}, {5, 5, 1, 1},
                           {4, 4, 1, 1}, {5, 4, 1, 1}, {5, 2, 1, 1}, {5, 3, 1, 1}};
constexpr Step kDiagonal6[] = {{5, 3, 1, 2}, {4, 4, 1, 2}, {3, 5, 1, 2},
                               {4, 5, 1, 1}, {5, 5, 1, 1}, {5, 4, 1, 1}};
constexpr Step kCorner6[] = {
    {5, 5, 97, 100}, {4, 5, 42, 100}, {5, 4, 42, 100}, {5, 3, 6, 100}, {3, 5, 6, 100}};

const std::array<Shapes, 7> kShapes = {{
    {},
    {},
    {kShallow2, kBoth2, kDiagonal2, kCorner2},
    {kShallow3, kBoth3, kDiagonal3, kCorner3},
    {kShallow4, kBoth4, kDiagonal4, kCorner4},
    {kShallow5, kBoth5, kDiagonal5, kCorner5},
    {kShallow6, kBoth6, kDiagonal6, kCorner6},
}};

// A gradient between two colours with alpha, not alpha compositing: each
// side's colour counts by its alpha times its weight.
Pixel gradient(Pixel back, Pixel front, unsigned m, unsigned n) {
  const unsigned weight_front = (front >> 24) * m;
  const unsigned weight_back = (back >> 24) * (n - m);
  const unsigned sum = weight_front + weight_back;
  if (sum == 0) return 0;
  Pixel out = (sum / n) << 24;
  for (unsigned shift = 0; shift < 24; shift += 8) {
    const unsigned f = (front >> shift) & 0xFF;
    const unsigned b = (back >> shift) & 0xFF;
    out |= ((f * weight_front + b * weight_back) / sum) << shift;
  }
  return out;
}

// A view of the output block turned by `turns` quarter turns clockwise, so
// that the corner being handled lies at the view's bottom right.
struct View {
  Pixel* out;
  std::uint32_t stride;
  unsigned last;  // factor - 1
  unsigned turns;

  Pixel& at(unsigned row, unsigned column) const {
    switch (turns) {
      case 1: return out[(last - column) * stride + row];
      case 2: return out[(last - row) * stride + (last - column)];
      case 3: return out[column * stride + (last - row)];
      default: return out[row * stride + column];
    }
  }
};

void apply(const View& view, std::span<const Step> steps, bool transpose, Pixel colour) {
  for (const Step& s : steps) {
    Pixel& p = transpose ? view.at(s.column, s.row) : view.at(s.row, s.column);
    p = s.m == s.n ? colour : gradient(p, colour, s.m, s.n);
  }
}

bool equal(Pixel a, Pixel b) { return distance(a, b) < kEqualColourTolerance; }

// Whether the corner gets a line across the block rather than a rounded
// corner alone.
bool line_blend(const std::array<Pixel, 9>& k, std::uint8_t marks) {
  const Pixel c = k[2], e = k[4], f = k[5], g = k[6], h = k[7], i = k[8];
  if (corner_of(marks, kBottomRight) >= kDominant) return true;
  // A second blend in a neighbouring corner (insular pixels) keeps this one
  // small, unless the two meet at a right angle.
  if (corner_of(marks, kTopRight) != kNone && !equal(e, g)) return false;
  if (corner_of(marks, kBottomLeft) != kNone && !equal(e, c)) return false;
  // No full line for an L-shape: round the corner only.
  if (!equal(e, i) && equal(g, h) && equal(h, i) && equal(i, f) && equal(f, c)) return false;
  return true;
}

void blend_one(const std::array<Pixel, 9>& k, std::uint8_t marks, const View& view,
               const Shapes& shapes) {
  const Pixel b = k[1], c = k[2], d = k[3], e = k[4], f = k[5], g = k[6], h = k[7];
  // The neighbour nearer in colour; f on a tie.
  const Pixel colour = distance(e, f) <= distance(e, h) ? f : h;
  if (!line_blend(k, marks)) {
    apply(view, shapes.corner, false, colour);
    return;
  }
  const Distance fg = distance(f, g);
  const Distance hc = distance(h, c);
  const bool shallow = kSteepDirectionTenths * fg <= 10 * hc && e != g && d != g;
  const bool steep = kSteepDirectionTenths * hc <= 10 * fg && e != c && b != c;
  if (shallow && steep) {
    apply(view, shapes.steep_and_shallow, false, colour);
  } else if (shallow || steep) {
    apply(view, shapes.shallow, steep, colour);
  } else {
    apply(view, shapes.diagonal, false, colour);
  }
}

// The neighbourhood and the marks as seen after `turns` quarter turns
// clockwise: view (r, c) is source (2 - c, r) of the previous view.
void turn(std::array<Pixel, 9>& k, std::uint8_t& marks) {
  const std::array<Pixel, 9> o = k;
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) k[r * 3 + c] = o[(2 - c) * 3 + r];
  }
  marks = static_cast<std::uint8_t>((marks << 2) | (marks >> 6));
}

}  // namespace

void blend_corners(const Pixel k[9], std::uint8_t marks, Pixel* out, std::uint32_t stride,
                   std::uint32_t factor) {
  const Shapes& shapes = kShapes[factor];
  std::array<Pixel, 9> view_k;
  for (unsigned n = 0; n < 9; ++n) view_k[n] = k[n];
  std::uint8_t view_marks = marks;
  for (unsigned turns = 0; turns < 4; ++turns) {
    if (turns > 0) turn(view_k, view_marks);
    if (corner_of(view_marks, kBottomRight) == kNone) continue;
    blend_one(view_k, view_marks, View{out, stride, factor - 1, turns}, shapes);
  }
}

Distance distance(Pixel a, Pixel b) {
  if (a == b) return 0;
  constexpr double kR = 0.2627;
  constexpr double kB = 0.0593;
  constexpr double kG = 1 - kR - kB;
  constexpr double kScaleB = 0.5 / (1 - kB);
  constexpr double kScaleR = 0.5 / (1 - kR);
  const int dr = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const double y = kR * dr + kG * dg + kB * db;
  const double cb = kScaleB * (db - y);
  const double cr = kScaleR * (dr - y);
  const double colour = std::sqrt(y * y + cb * cb + cr * cr);
  const int a1 = static_cast<int>(a >> 24);
  const int a2 = static_cast<int>(b >> 24);
  const double lower = (a1 < a2 ? a1 : a2) / 255.0;
  const double d = lower * colour + std::abs(a1 - a2);
  return static_cast<Distance>(std::llround(d * kUnit));
}

}  // namespace xbrz::detail
