/*
 * Enlarges RGBA pictures by a whole factor, by repeating pixels or by smoothing with xBRZ first.
 * scale splits the factor into an xBRZ part and a remainder that nearest repeats. Both check the
 * sizes before allocating and answer a refusal with empty bytes.
 */
#include "tqrender/src/upscale.hpp"

#include <algorithm>
#include <cstring>

#include "tqrender/src/xbrz.hpp"

namespace upscale {

bool fits(std::uint32_t width, std::uint32_t height, std::uint32_t factor) {
  return image::fits(std::uint64_t{width} * factor, std::uint64_t{height} * factor);
}

Bytes nearest(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor) {
  if (factor == 0 || width == 0 || height == 0 || !fits(width, height, factor)) return {};
  // Needs the zero check above, as it divides by width; multiplying instead could overflow.
  if (pixels.size() / 4 / width < height) return {};
  const std::size_t out_width = std::size_t{width} * factor;
  Bytes out(out_width * height * factor * 4);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* first_row = out.data() + y * factor * out_width * 4;
    const std::uint8_t* src = pixels.data() + y * width * 4;
    for (std::size_t x = 0; x < width; ++x) {
      for (std::size_t k = 0; k < factor; ++k)
        std::memcpy(first_row + (x * factor + k) * 4, src + x * 4, 4);
    }
    // The first output row is finished by now, so the other factor - 1 rows are copies of it.
    for (std::size_t r = 1; r < factor; ++r)
      std::memcpy(first_row + r * out_width * 4, first_row, out_width * 4);
  }
  return out;
}

std::uint32_t xbrz_factor(std::uint32_t factor) {
  // Largest first: 12 gives 6, not 4 or 3; 8 gives 4.
  for (std::uint32_t d : {6u, 5u, 4u, 3u}) {
    if (factor % d == 0) return d;
  }
  return factor % 2 == 0 ? 2 : 1;
}

Bytes scale(ByteView pixels, std::uint32_t width, std::uint32_t height, std::uint32_t factor) {
  if (factor == 0 || width == 0 || height == 0 || !fits(width, height, factor)) return {};
  if (pixels.size() / 4 / width < height) return {};
  const std::uint32_t d = xbrz_factor(factor);
  if (d == 1) return nearest(pixels, width, height, factor);
  // Nothing remains to repeat, so xBRZ writes straight into the result without an intermediate
  // picture.
  if (factor == d) {
    Bytes out(std::size_t{width} * d * height * d * 4);
    xbrz::scale_into(pixels, width, height, d, out);
    return out;
  }
  const xbrz::Scaled stage = xbrz::scale(pixels, width, height, d);
  // The division is exact because d divides factor: 12 becomes 6, then 2.
  return nearest(stage, width * d, height * d, factor / d);
}

}  // namespace upscale
