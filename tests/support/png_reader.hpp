#pragma once
// Decoding PNG files in tests, so written pictures can be compared pixel by
// pixel.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "tqdata/src/bytes.hpp"

namespace support {

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The layout stored in the file, before conversion.
  bool has_alpha = false;
  bool has_colour = false;
  bool sixteen_bit = false;
  bool palette = false;
  Bytes rgba;  // 8-bit RGBA, rows top to bottom
};

// Nothing when the bytes are not a PNG that decodes.
std::optional<PngImage> read_png(ByteView data);
std::optional<PngImage> read_png_file(const std::filesystem::path& path);

// Pixel (x, y) of the image as RGBA.
std::array<std::uint8_t, 4> pixel(const PngImage& image, std::uint32_t x, std::uint32_t y);

}  // namespace support
