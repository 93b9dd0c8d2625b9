#pragma once
// A canvas over pixels of its own, for drawing tests: filled with one colour
// at first, read back a pixel at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "tqrender/src/canvas.hpp"

namespace support {

struct CanvasBoard {
  using Pixel = std::array<std::uint8_t, 4>;

  std::vector<std::uint8_t> pixels;
  Canvas canvas;

  explicit CanvasBoard(std::uint32_t w, std::uint32_t h, Pixel fill = {0, 0, 0, 0})
      : pixels(std::size_t{w} * h * 4) {
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = fill[i % 4];
    canvas = *canvas::make(pixels, w, h);
  }
  // The canvas points into the pixels: a copy would draw into the original,
  // while a move keeps the buffer the canvas points into.
  CanvasBoard(const CanvasBoard&) = delete;
  CanvasBoard& operator=(const CanvasBoard&) = delete;
  CanvasBoard(CanvasBoard&&) = default;
  CanvasBoard& operator=(CanvasBoard&&) = default;

  Pixel at(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = pixels.data() + (std::size_t{y} * canvas.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

}  // namespace support
