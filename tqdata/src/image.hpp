#pragma once
// An RGBA picture made by the shape and font code and drawn by the renderer:
// the one picture type of the engine and the tool. Pixel (x, y) starts at
// byte (y * width + x) * 4 and holds R, G, B, A.

#include <cstdint>

#include "tqdata/src/bytes.hpp"

struct RgbaImage {
  Bytes pixels;  // width * height pixels of R, G, B, A, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

namespace image {

// The largest picture anything makes, a painted map included; larger ones
// are refused before they are allocated, since hostile sizes would otherwise
// ask for tens of gigabytes.
inline constexpr std::uint64_t kMaxPixels = 400'000'000;

// Whether a picture of that size is within the limit; the sides are checked
// first, so the product cannot wrap.
constexpr bool fits(std::uint64_t width, std::uint64_t height) {
  return width <= kMaxPixels && height <= kMaxPixels && width * height <= kMaxPixels;
}

}  // namespace image
