#pragma once
// What the presenter hands the GPU each frame, worked out without the GPU:
// the per-layer view, the colour matrix, the 96-byte uniform block and the
// check of a layer upload.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// How one layer is laid over the window, built by the frame loop.
struct LayerView {
  float k = 1.0f;                  // texels per screen pixel
  std::array<float, 2> off{0, 0};  // sub-pixel offset, in texels
  std::uint8_t look = 0;           // 0 plain, 1 sharp bilinear, 2 xBR, 3 CRT, 255 not drawn
};

namespace gpu {

inline constexpr std::uint8_t kLookPlain = 0;
inline constexpr std::uint8_t kLookSharp = 1;
inline constexpr std::uint8_t kLookXbr = 2;
inline constexpr std::uint8_t kLookCrt = 3;
inline constexpr std::uint8_t kLookHidden = 255;

// Rows r, g, b: three weights and a constant per output channel.
using ColourMatrix = std::array<float, 12>;
inline constexpr ColourMatrix kIdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// The colour work shared by both layers of a frame.
struct Grade {
  float gamma = 1.0f;
  bool colour_fix = false;
  ColourMatrix matrix = kIdentityMatrix;
  std::uint16_t inversion = 0;  // 0 upright, 32768 upside down
};

// The shader's uniform block `U`: 24 floats laid out as std140 lays them out
// (k, look, gamma, linearize, off, size, m[3], inv, h, pad).
using UniformBlock = std::array<float, 24>;
inline constexpr std::size_t kUniformBytes = sizeof(UniformBlock);
static_assert(kUniformBytes == 96);

UniformBlock uniform_block(const LayerView& view, std::uint32_t texture_width,
                           std::uint32_t texture_height, const Grade& grade,
                           std::uint32_t surface_height);

// Whether a picture of `byte_count` bytes may replace a layer of w × h on a
// device whose textures are at most `max_side` a side: nothing when it may,
// else the line that says why it was skipped.
std::optional<std::string> upload_refusal(std::uint32_t width, std::uint32_t height,
                                          std::uint64_t byte_count, std::uint32_t max_side);

}  // namespace gpu
