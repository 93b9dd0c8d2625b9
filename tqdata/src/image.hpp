#pragma once
// An RGBA picture made by the shape and font code and drawn by the renderer.

#include <cstdint>

#include "tqdata/src/bytes.hpp"

struct RgbaImage {
  Bytes pixels;  // width * height pixels of R, G, B, A, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
