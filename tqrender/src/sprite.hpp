#pragma once
// Sprites: the RGBA picture of one shape frame, ready for blitting, with the
// lists that let a blit skip transparent pixels without looking at them.

#include <cstdint>
#include <memory>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/image.hpp"

// A maximal horizontal span of alpha-255 pixels: columns [first, end).
struct OpaqueRun {
  std::int32_t row = 0;
  std::int32_t first = 0;
  std::int32_t end = 0;

  bool operator==(const OpaqueRun&) const = default;
};

// A pixel whose alpha lies strictly between 0 and 255.
struct PartialPixel {
  std::int32_t row = 0;
  std::int32_t column = 0;

  bool operator==(const PartialPixel&) const = default;
};

// The picture with the lists the blits work from.
struct Sprite : RgbaImage {
  std::vector<OpaqueRun> runs;         // row by row, left to right
  std::vector<PartialPixel> partials;  // row by row, left to right
  // The pixel placed on the drawn item's projected point.
  std::int32_t hotspot_x = 0;
  std::int32_t hotspot_y = 0;
};

// The cache and every drawer that asked for a sprite share it.
using SpriteRef = std::shared_ptr<const Sprite>;

namespace sprite {

// Takes the picture over; its pixels hold at least width * height * 4 bytes.
Sprite make(RgbaImage picture, std::int32_t hotspot_x, std::int32_t hotspot_y);
Sprite make(Bytes pixels, std::uint32_t width, std::uint32_t height, std::int32_t hotspot_x,
            std::int32_t hotspot_y);

}  // namespace sprite
