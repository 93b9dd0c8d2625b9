// A test-support program: draws a synthetic picture through each look of the
// GPU presenter on a hidden window and writes what the GPU drew as PNGs.
//
//   tqscreenshot <folder>   writes look-plain.png, look-sharp.png,
//                           look-xbr.png, look-crt.png and overlay.png

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/gl_harness.hpp"
#include "tqdata/src/files.hpp"
#include "tqtool/src/png.hpp"

namespace {

constexpr std::uint32_t kWidth = 160;  // the layer, shown 4× on a 640 × 400 surface
constexpr std::uint32_t kHeight = 100;

using Rgba = std::array<std::uint8_t, 4>;

// Pixel-art shapes: a checked floor, a diagonal, a ring and a gradient bar.
Rgba scene(std::uint32_t x, std::uint32_t y) {
  const int dx = static_cast<int>(x) - 110;
  const int dy = static_cast<int>(y) - 50;
  const int r2 = dx * dx + dy * dy;
  if (r2 >= 20 * 20 && r2 < 26 * 26) return {230, 200, 40, 255};
  if (x >= 20 && x < 60 && (x - 20 == y - 20 || x - 19 == y - 20)) return {240, 240, 240, 255};
  if (y >= 84 && y < 92 && x >= 8 && x < 152) {
    const auto v = static_cast<std::uint8_t>((x - 8) * 255 / 143);
    return {v, static_cast<std::uint8_t>(255 - v), 128, 255};
  }
  return ((x / 8 + y / 8) % 2 == 0) ? Rgba{40, 60, 90, 255} : Rgba{30, 40, 60, 255};
}

// A translucent panel with a border, premultiplied, in the overlay's corner.
Rgba panel(std::uint32_t x, std::uint32_t y) {
  if (x < 10 || x >= 70 || y < 10 || y >= 40) return {0, 0, 0, 0};
  if (x == 10 || x == 69 || y == 10 || y == 39) return {200, 180, 120, 255};
  return {20, 20, 10, 160};
}

std::vector<std::uint8_t> paint(std::uint32_t w, std::uint32_t h,
                                Rgba (*at)(std::uint32_t, std::uint32_t)) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgba c = at(x, y);
      out.insert(out.end(), c.begin(), c.end());
    }
  }
  return out;
}

bool write(GlHarness& harness, const std::filesystem::path& path) {
  auto encoded = png::encode(kWidth * 4, kHeight * 4, harness.read_pixels());
  if (!encoded) {
    std::cerr << "Error: " << encoded.error().to_string() << '\n';
    return false;
  }
  if (auto written = files::replace(path, *encoded); !written) {
    std::cerr << "Error: writing " << path.string() << ": " << written.error().to_string() << '\n';
    return false;
  }
  std::cout << "wrote " << path.string() << '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tqscreenshot <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  auto opened = GlHarness::open(kWidth * 4, kHeight * 4, std::cerr);
  if (!opened) {
    std::cerr << "Error: " << opened.error().to_string() << '\n';
    return 1;
  }
  GlHarness& harness = **opened;
  gpu::upload_layer(harness.presenter(), 0, paint(kWidth, kHeight, scene), kWidth, kHeight);
  const std::array<const char*, 4> names{"plain", "sharp", "xbr", "crt"};
  const LayerView hidden{1, {0, 0}, gpu::kLookHidden};
  for (std::uint8_t look = 0; look < 4; ++look) {
    harness.draw(kWidth * 4, kHeight * 4, {LayerView{0.25f, {0, 0}, look}, hidden}, {});
    if (!write(harness, folder / fmt::format("look-{}.png", names[look]))) return 1;
  }
  // The overlay at interface scale 2, a fade towards red and gamma 1.2.
  gpu::upload_layer(harness.presenter(), 1, paint(kWidth * 2, kHeight * 2, panel), kWidth * 2,
                    kHeight * 2);
  const gpu::Grade fade{1.2f, false, {0.8f, 0, 0, 0.2f, 0, 0.7f, 0, 0, 0, 0, 0.7f, 0}, 0};
  harness.draw(
      kWidth * 4, kHeight * 4,
      {LayerView{0.25f, {0, 0}, gpu::kLookSharp}, LayerView{0.5f, {0, 0}, gpu::kLookSharp}}, fade);
  return write(harness, folder / "overlay.png") ? 0 : 1;
}
