// Compares the xBRZ stage with the system's xbrzscale program, an
// independent build of the same published algorithm, on a few small
// pictures. Skipped where the program is not installed.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "tests/support/png_reader.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqrender/src/xbrz.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "/usr/bin/xbrzscale";

struct Case {
  const char* name;
  std::uint32_t width, height;
  Bytes rgba;
};

void put(Bytes& rgba, std::uint32_t w, std::uint32_t x, std::uint32_t y,
         std::array<std::uint8_t, 4> c) {
  std::copy(c.begin(), c.end(), rgba.begin() + (std::size_t{y} * w + x) * 4);
}

// One picture of three parts side by side: opaque pixel art (a ring, a bar
// and dots), blocks of three colours with edges in every direction, and a
// sprite of two colours and a half-transparent glow on a clear ground.
Case composite() {
  const std::uint32_t w = 44, h = 14;
  Bytes rgba(std::size_t{w} * h * 4);
  std::mt19937 rng(11);
  const std::array<std::array<std::uint8_t, 4>, 3> blocks = {
      {{0, 0, 0, 255}, {250, 250, 250, 255}, {60, 120, 200, 255}}};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < 14; ++x) {
      const int dx = static_cast<int>(x) - 5, dy = static_cast<int>(y) - 6;
      std::array<std::uint8_t, 4> c = {30, 90, 40, 255};
      if (dx * dx + dy * dy <= 16 && dx * dx + dy * dy >= 5) c = {200, 40, 30, 255};
      if (x >= 9 && (x - 9 == y / 2 || x - 8 == y / 2)) c = {240, 230, 90, 255};
      if ((x * 7 + y * 3) % 23 == 0) c = {20, 20, 120, 255};
      put(rgba, w, x, y, c);
      put(rgba, w, 15 + x, y, y % 2 == 0 || rng() % 2 ? blocks[rng() % 3] : blocks[0]);
    }
    for (std::uint32_t x = 30; x < w; ++x) {
      const int dx = static_cast<int>(x) - 37, dy = static_cast<int>(y) - 7;
      const int r = dx * dx + dy * dy;
      if (r <= 9)
        put(rgba, w, x, y, {230, 200, 60, 255});
      else if (r <= 20)
        put(rgba, w, x, y,
            dx > dy ? std::array<std::uint8_t, 4>{120, 60, 20, 255}
                    : std::array<std::uint8_t, 4>{255, 240, 160, 128});
    }
  }
  return {"composite", w, h, rgba};
}

std::optional<Bytes> run_reference(const support::TempDir& dir, const Case& c,
                                   std::uint32_t factor) {
  const fs::path in = dir / (std::string(c.name) + ".png");
  const fs::path out = dir / (std::string(c.name) + "_" + std::to_string(factor) + ".png");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = c.width;
  image.height = c.height;
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, in.c_str(), 0, c.rgba.data(), 0, nullptr) == 0)
    return std::nullopt;
  const std::string command = std::string(kProgram) + " " + std::to_string(factor) + " " +
                              in.string() + " " + out.string() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  auto decoded = support::read_png_file(out);
  if (!decoded) return std::nullopt;
  return decoded->rgba;
}

TEST(XbrzReference, MatchesTheSystemScalerAtEveryFactor) {
  if (!fs::exists(kProgram)) GTEST_SKIP() << "xbrzscale is not installed";
  const support::TempDir dir;
  const Case c = composite();
  for (std::uint32_t factor = 2; factor <= 6; ++factor) {
    const auto reference = run_reference(dir, c, factor);
    ASSERT_TRUE(reference.has_value()) << "x" << factor;
    const xbrz::Scaled ours = xbrz::scale(c.rgba, c.width, c.height, factor);
    ASSERT_EQ(ours.size(), reference->size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
      if (!std::equal(ours.begin() + i, ours.begin() + i + 4, reference->begin() + i)) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "x" << factor;
  }
}

}  // namespace
