#pragma once
// A plain C++ reading of the presenter shader's maths, to check the GPU's
// pixels against: what one screen pixel of one layer becomes, and the two
// layers blended over black.

#include <array>
#include <cstdint>
#include <vector>

#include "tqview/src/platform/gpu_frame.hpp"

namespace reference {

using Colour = std::array<float, 4>;  // r, g, b, a in [0, 1]

// A layer picture: tightly packed premultiplied RGBA8 rows, top row first.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The premultiplied colour the shader outputs for screen pixel (x, y) of a
// surface `surface_height` rows high.
Colour shade(const Picture& picture, const LayerView& view, const gpu::Grade& grade,
             std::uint32_t surface_height, std::uint32_t x, std::uint32_t y);

// The frame's pixel: opaque black, then each drawn layer blended with
// premultiplied alpha, rounded to 8 bits after each layer as the framebuffer
// stores it. A null picture is a slot without a texture.
Colour compose(const std::array<const Picture*, 2>& pictures, const std::array<LayerView, 2>& views,
               const gpu::Grade& grade, std::uint32_t surface_height, std::uint32_t x,
               std::uint32_t y);

std::uint32_t inverted_row(std::uint32_t i, std::uint32_t rows, std::uint16_t inversion);

}  // namespace reference
