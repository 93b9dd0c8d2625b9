#pragma once
// Upscalers: nearest-neighbour, and an xBRZ stage followed by
// nearest-neighbour for the part of the factor that xBRZ does not cover.

#include <cstdint>
#include <functional>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/image.hpp"

namespace upscale {

// Results past the picture limit are refused (an empty result) instead of
// allocated: a hostile 4096 x 4096 frame at factor 16 would otherwise ask
// for 16 GiB.
//
// Whether (width * factor) x (height * factor) is within the limit.
bool fits(std::uint32_t width, std::uint32_t height, std::uint32_t factor);

// Every result pixel (X, Y) is source pixel (X / factor, Y / factor). A
// factor of 0 or an empty source gives an empty result.
Bytes nearest(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor);

// The largest of 6, 5, 4, 3 that divides the factor, else 2 for an even
// factor, else 1 (no xBRZ stage).
std::uint32_t xbrz_factor(std::uint32_t factor);

// The xBRZ stage at xbrz_factor(factor), then nearest-neighbour for the rest.
Bytes scale(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor);

}  // namespace upscale

// The pluggable upscaler of a sprite cache: RGBA pixels, width, height and
// an integer factor in; (width * factor) x (height * factor) pixels out.
struct Scaler {
  std::function<Bytes(ByteView, std::uint32_t, std::uint32_t, std::uint32_t)> function;

  Bytes scale(ByteView pixels, std::uint32_t width, std::uint32_t height,
              std::uint32_t factor) const {
    return function(pixels, width, height, factor);
  }

  static Scaler nearest() { return Scaler{upscale::nearest}; }
  static Scaler xbrz() { return Scaler{upscale::scale}; }
};
