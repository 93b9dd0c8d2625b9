#pragma once
// Shared between the two halves of the xBRZ scaler: pixel words, the colour
// distance and the corner marks. Not for use outside tqrender.

#include <cstdint>

namespace xbrz::detail {

// A pixel as R | G << 8 | B << 16 | A << 24.
using Pixel = std::uint32_t;

// Distances are fixed point, 1/1024 of the reference unit, so that sums of
// them are exact and do not depend on the order of the terms: a mirrored or
// rotated picture then makes exactly the mirrored or rotated decisions.
using Distance = std::int64_t;
constexpr Distance kUnit = 1024;

// The reference settings.
constexpr Distance kEqualColourTolerance = 30 * kUnit;
constexpr Distance kCentreDirectionBias = 4;
// 3.6 and 2.2 as tenths, compared by cross-multiplication.
constexpr Distance kDominantDirectionTenths = 36;
constexpr Distance kSteepDirectionTenths = 22;

// The difference of two colours in YCbCr space (BT.2020 weights), weighed by
// their alphas: min(a1, a2) * colour distance + 255 * |a1 - a2|, alphas in
// [0, 1].
Distance distance(Pixel a, Pixel b);

// Marks of the four corners of a pixel, two bits each, clockwise from the
// top left: top left bits 0-1, top right 2-3, bottom right 4-5, bottom left
// 6-7.
enum Blend : std::uint8_t { kNone = 0, kNormal = 1, kDominant = 2 };
enum Corner : unsigned { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

inline unsigned corner_of(std::uint8_t marks, unsigned corner) {
  return (marks >> (2 * corner)) & 3u;
}
inline void set_corner(std::uint8_t& marks, unsigned corner, unsigned blend) {
  marks = static_cast<std::uint8_t>(marks | (blend << (2 * corner)));
}

// Blends the marked corners of the output block of the pixel at the centre
// of `k` (its 3x3 neighbourhood, row by row). `out` is the block's top-left
// output pixel, `stride` the output row length in pixels.
void blend_corners(const Pixel k[9], std::uint8_t marks, Pixel* out, std::uint32_t stride,
                   std::uint32_t factor);

}  // namespace xbrz::detail
