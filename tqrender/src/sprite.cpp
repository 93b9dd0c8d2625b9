/*
 * Builds a sprite from an RGBA picture in one pass over its rows: the overload for raw bytes wraps
 * them as a picture for the other make, which has scan_row sort the pixels by alpha into opaque
 * runs and partial pixels, leaving transparent ones unlisted.
 */
#include "tqrender/src/sprite.hpp"

#include <cassert>

namespace sprite {

namespace {

// Scanning resumes at the pixel that ended a run, so a partial pixel right
// after a run is still listed.
void scan_row(const std::uint8_t* row, std::int32_t r, std::int32_t width, Sprite& out) {
  std::int32_t x = 0;
  while (x < width) {
    const std::uint8_t alpha = row[4 * x + 3];
    if (alpha == 0) {
      ++x;
    } else if (alpha == 255) {
      // Alphas 0, 255, 255, 90 give the run [1, 3), then column 3 as a partial pixel.
      std::int32_t end = x + 1;
      while (end < width && row[4 * end + 3] == 255) ++end;
      out.runs.push_back({r, x, end});
      x = end;
    } else {
      out.partials.push_back({r, x});
      ++x;
    }
  }
}

}  // namespace

Sprite make(RgbaImage picture, std::int32_t hotspot_x, std::int32_t hotspot_y) {
  assert(picture.pixels.size() / 4 / (picture.width == 0 ? 1 : picture.width) >= picture.height);
  Sprite out;
  // The picture is moved from here, so sizes and pixels are read from out below.
  static_cast<RgbaImage&>(out) = std::move(picture);
  out.hotspot_x = hotspot_x;
  out.hotspot_y = hotspot_y;
  const std::size_t stride = std::size_t{out.width} * 4;
  for (std::uint32_t r = 0; r < out.height; ++r) {
    scan_row(out.pixels.data() + stride * r, static_cast<std::int32_t>(r),
             static_cast<std::int32_t>(out.width), out);
  }
  return out;
}

Sprite make(Bytes pixels, std::uint32_t width, std::uint32_t height, std::int32_t hotspot_x,
            std::int32_t hotspot_y) {
  return make(RgbaImage{std::move(pixels), width, height}, hotspot_x, hotspot_y);
}

}  // namespace sprite
