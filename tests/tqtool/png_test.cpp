/*
 * Encodes small known pictures and decodes them again with the test support's reader, so that the
 * writer is judged by the pixels that come back. The write_png cases go through a file in a
 * temporary folder of their own and also watch the stream, which gets its "wrote" line only after
 * success. The failing cases check that no picture appears or that the earlier file is unchanged.
 * The png::encode cases stay in memory and cover very wide rows.
 */
#include "tqtool/src/png.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "tests/support/file_limit.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempDir;

// Every byte differs from its neighbours, so a swapped channel, row or
// column shows.
Bytes pattern(std::uint32_t width, std::uint32_t height) {
  Bytes rgba(std::size_t{width} * height * 4);
  // The first pixel is 0, 7, 14, 21 and the next starts at 4 * 7 + 1 = 29. A byte differs from the
  // one a row below by 29 * width modulo 256: 145 for width 5, 87 for width 4099.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
  return rgba;
}

std::string read_text(const fs::path& path) {
  // A file that can't be opened reads as empty text, so a lost file fails the comparison.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WritePng, WritesAnEightBitRgbaPictureThatDecodesToTheSamePixels) {
  TempDir dir;
  const std::string path = (dir / "pic.png").string();
  const Bytes pixels = pattern(5, 3);
  std::ostringstream out;
  ASSERT_TRUE(cli::write_png(path, 5, 3, pixels, out));
  EXPECT_EQ(out.str(), "wrote " + path + " (5x3)\n");

  const auto image = support::read_png_file(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 5u);
  EXPECT_EQ(image->height, 3u);
  // The stored format is checked apart from the pixels, since a file kept in another format could
  // decode to the same colours.
  EXPECT_TRUE(image->has_alpha);
  EXPECT_TRUE(image->has_colour);
  EXPECT_FALSE(image->sixteen_bit);
  EXPECT_FALSE(image->palette);
  EXPECT_EQ(image->rgba, pixels);
}

TEST(WritePng, UsesOnlyTheFirstWidthTimesHeightPixels) {
  TempDir dir;
  const std::string path = (dir / "pic.png").string();
  Bytes pixels = pattern(2, 2);
  const Bytes expected = pixels;
  // Nine extra bytes make 25 of 16: more than a row of 8 and no whole number of pixels.
  pixels.resize(pixels.size() + 9, 0xEE);
  std::ostringstream out;
  ASSERT_TRUE(cli::write_png(path, 2, 2, pixels, out));
  EXPECT_EQ(support::read_png_file(path)->rgba, expected);
}

TEST(WritePng, RefusesAShortOrOverflowingBufferWithoutWriting) {
  TempDir dir;
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t bytes;
  };
  // The first buffer is one byte short of 64. In the last case the product wraps to 0 in 64 bits,
  // so a plain comparison would find 16 bytes enough.
  const Case cases[] = {
      {4, 4, 4 * 4 * 4 - 1},
      {1, 1, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 16},  // width × height × 4 overflows 64 bits
      {0x80000000, 0x80000000, 16},  // exactly 2^64 bytes
  };
  for (const auto& c : cases) {
    const fs::path path = dir / "bad.png";
    std::ostringstream out;
    auto written = cli::write_png(path.string(), c.width, c.height, Bytes(c.bytes, 1), out);
    ASSERT_FALSE(written) << c.width;
    EXPECT_EQ(written.error().chain, std::vector<std::string>{"bad buffer"});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(out.str(), "");
  }
}

TEST(WritePng, ReplacesAnExistingFile) {
  TempDir dir;
  const fs::path path = dir / "pic.png";
  support::write_file(path, std::string(10000, 'x'));
  std::ostringstream out;
  ASSERT_TRUE(cli::write_png(path.string(), 1, 1, Bytes{1, 2, 3, 4}, out));
  const auto image = support::read_png_file(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba, (Bytes{1, 2, 3, 4}));
}

TEST(WritePng, ReturnsTheFileSystemsMessageWithThePath) {
  TempDir dir;
  std::ostringstream out;
  const fs::path folder = dir / "no-such-folder";
  auto written = cli::write_png((folder / "pic.png").string(), 1, 1, Bytes(4, 0), out);
  ASSERT_FALSE(written);
  // The error names pic.png.tmp, because the picture is first written under that name beside its
  // target.
  EXPECT_EQ(written.error().chain,
            std::vector<std::string>{"io: " + (folder / "pic.png.tmp").string() +
                                     ": No such file or directory"});
  EXPECT_EQ(out.str(), "");
}

TEST(WritePng, AFailedWriteLeavesTheEarlierFileWhole) {
  TempDir dir;
  const fs::path path = dir / "pic.png";
  const std::string earlier(100, 'x');
  support::write_file(path, earlier);
  std::ostringstream out;
  {
    // The limit of 200 bytes lets the earlier 100 stand but stops the new picture partway. The
    // inner braces end it before the checks.
    const support::FileSizeLimit full_disk(200);
    EXPECT_FALSE(cli::write_png(path.string(), 64, 64, pattern(64, 64), out));
  }
  EXPECT_EQ(read_text(path), earlier);
  EXPECT_FALSE(fs::exists(dir / "pic.png.tmp"));
  EXPECT_EQ(out.str(), "");
}

TEST(WritePng, RefusesAPictureWithoutRowsOrColumnsBeforeEncoding) {
  TempDir dir;
  const fs::path path = dir / "empty.png";
  // An empty picture needs 0 bytes, so the empty buffer is not too short and the size itself has
  // to be refused.
  for (const auto& [width, height] : {std::pair{0u, 7u}, {5u, 0u}, {0u, 0u}}) {
    std::ostringstream out;
    auto written = cli::write_png(path.string(), width, height, Bytes{}, out);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), fmt::format("picture {}x{} is empty; a PNG needs at "
                                                     "least one pixel",
                                                     width, height));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(out.str(), "");
  }
}

TEST(PngEncode, KeepsWidePicturesExact) {
  // Wider than one zlib window of rows, to cover the up filter across rows.
  const Bytes pixels = pattern(4099, 3);
  auto encoded = png::encode(4099, 3, pixels);
  ASSERT_TRUE(encoded);
  const auto image = support::read_png(*encoded);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba, pixels);
}

TEST(PngEncode, AcceptsPicturesWiderThanAMillionPixels) {
  const Bytes pixels(std::size_t{1'200'000} * 4, 0x5A);
  auto encoded = png::encode(1'200'000, 1, pixels);
  ASSERT_TRUE(encoded) << encoded.error().message();
  // Readers keep to a million by default too, so the header is checked: the
  // width is big-endian after the signature and the IHDR length and name.
  ASSERT_GE(encoded->size(), 24u);
  // The signature is 8 bytes, the length 4 and the name 4, so the width fills bytes 16 to 19;
  // 1200000 is 0x00124F80.
  const Bytes width(encoded->begin() + 16, encoded->begin() + 20);
  EXPECT_EQ(width, (Bytes{0x00, 0x12, 0x4F, 0x80}));
}

}  // namespace
