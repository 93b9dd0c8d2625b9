/*
 * Packs one layer's view and the frame's grade into the floats the shader reads, and checks a
 * picture's size before it is uploaded. Neither function touches OpenGL or keeps state.
 */
#include "tqview/src/platform/gpu_frame.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace gpu {

UniformBlock uniform_block(const LayerView& view, std::uint32_t texture_width,
                           std::uint32_t texture_height, const Grade& grade,
                           std::uint32_t surface_height) {
  UniformBlock u{};
  u[0] = view.k;
  u[1] = static_cast<float>(view.look);
  u[2] = grade.gamma;
  u[3] = grade.colour_fix ? 1.0f : 0.0f;
  u[4] = view.off[0];
  u[5] = view.off[1];
  u[6] = static_cast<float>(texture_width);
  u[7] = static_cast<float>(texture_height);
  // Twelve floats fill indices 8 to 19, one group of four per row; 22 and 23 stay 0 as padding.
  std::copy(grade.matrix.begin(), grade.matrix.end(), u.begin() + 8);
  u[20] = static_cast<float>(grade.inversion);
  u[21] = static_cast<float>(surface_height);
  return u;
}

std::optional<std::string> upload_refusal(std::uint32_t width, std::uint32_t height,
                                          std::uint64_t byte_count, std::uint32_t max_side) {
  // Widened before multiplying: 32768 × 32768 pixels take 4294967296 bytes, which would wrap to 0
  // in 32 bits.
  const std::uint64_t expected = std::uint64_t{width} * 4 * height;
  if (width > 0 && height > 0 && width <= max_side && height <= max_side &&
      byte_count == expected) {
    return std::nullopt;
  }
  return fmt::format("skipping upload: {}x{} (max {}, {} bytes)", width, height, max_side,
                     byte_count);
}

}  // namespace gpu
