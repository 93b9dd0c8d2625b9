// Decoding the window's icon.
#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tqview/src/app/window_icon.hpp"

namespace {

// A PNG of the given format written by libpng itself.
std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, std::uint32_t format,
                                 const std::vector<std::uint8_t>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  // libpng is called twice: with no buffer it only reports the size needed, then it writes into a
  // buffer of that size. The final resize follows the size reported by the second call. Row stride
  // 0 means tightly packed rows. The checks are EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  png_alloc_size_t size = 0;
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr), 0);
  std::vector<std::uint8_t> out(size);
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
  out.resize(size);
  return out;
}

TEST(WindowIcon, DecodesRgbaRowsFromTheTop) {
  // Four different pixels, two of them partly transparent, show swapped rows or channels at once.
  // The colours beside alpha 128 and 6 must come back unchanged, so they are not multiplied by
  // alpha.
  const std::vector<std::uint8_t> pixels{255, 0, 0,   255, 0, 255, 0, 128,  //
                                         0,   0, 255, 0,   9, 8,   7, 6};
  const auto icon = app::decode_icon(png_of(2, 2, PNG_FORMAT_RGBA, pixels));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 2u);
  EXPECT_EQ(icon->height, 2u);
  EXPECT_EQ(icon->rgba, pixels);
}

TEST(WindowIcon, WidensGreyPicturesToOpaqueRgba) {
  const auto icon = app::decode_icon(png_of(1, 1, PNG_FORMAT_GRAY, {77}));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->rgba, (std::vector<std::uint8_t>{77, 77, 77, 255}));
}

TEST(WindowIcon, BrokenBytesGiveNoIcon) {
  const auto good = png_of(4, 4, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(64, 200));
  std::vector<std::uint8_t> corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0xFF;  // a bad CRC in the picture's data
  std::vector<std::uint8_t> too_big = good;
  // Byte 16 is the highest byte of the width: 8 bytes of signature, 4 of length and 4 of chunk
  // type come before it. A width of 4 becomes 0x7F000004, over two thousand million pixels.
  too_big[16] = 0x7F;  // width 2^31: no allocation for that
  // From no bytes at all, through a cut signature and half a file, to bytes that are no PNG; each
  // has to end in an empty result, not a crash or a partly filled picture.
  const std::vector<std::vector<std::uint8_t>> broken{
      {},
      {0x89, 'P', 'N', 'G'},
      std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
      corrupt,
      too_big,
      std::vector<std::uint8_t>(100, 0x41),
  };
  for (std::size_t i = 0; i < broken.size(); ++i) {
    EXPECT_FALSE(app::decode_icon(broken[i]).has_value()) << "case " << i;
  }
}

// Decodes the icon built into the program, so replacing it with one of another size or with a
// damaged one fails here: 128 * 128 pixels of 4 bytes.
TEST(WindowIcon, TheEmbeddedIconDecodesTo128Square) {
  const auto icon = app::window_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 128u);
  EXPECT_EQ(icon->height, 128u);
  EXPECT_EQ(icon->rgba.size(), 128u * 128u * 4u);
}

}  // namespace
