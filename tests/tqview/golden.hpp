#pragma once
// An overlay canvas for drawing tests and the check of a drawing against a
// reviewed golden picture in tests/tqview/golden/. After a reviewed change,
// TQ_UPDATE_GOLDEN=1 writes the pictures anew.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tests/support/canvas_board.hpp"
#include "tests/support/png_reader.hpp"
#include "tqrender/src/canvas.hpp"

namespace golden {

using Pixel = std::array<std::uint8_t, 4>;

using Overlay = support::CanvasBoard;

inline void write_png(const std::filesystem::path& path, const Overlay& o) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, o.canvas.width, o.canvas.height, 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < o.canvas.height; ++y) {
    png_write_row(png, o.pixels.data() + std::size_t{y} * o.canvas.width * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The drawing matches tests/tqview/golden/<name> pixel for pixel.
inline void expect_matches(const Overlay& o, std::string_view name) {
  const auto path = std::filesystem::path(TQ_TESTS_SOURCE_DIR) / "tqview" / "golden" / name;
  if (std::getenv("TQ_UPDATE_GOLDEN") != nullptr) write_png(path, o);
  const auto expected = support::read_png_file(path);
  ASSERT_TRUE(expected) << path;
  ASSERT_EQ(expected->width, o.canvas.width);
  ASSERT_EQ(expected->height, o.canvas.height);
  EXPECT_TRUE(expected->rgba == Bytes(o.pixels.begin(), o.pixels.end())) << path;
}

}  // namespace golden
