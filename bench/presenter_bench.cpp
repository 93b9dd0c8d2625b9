// The GPU presenter: one 1280 × 800 frame of two layers at each look, on
// whatever OpenGL the display offers (Mesa's software renderer under Xvfb on
// the development machine). Needs a display; without one it reports an error.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "tests/support/gl_harness.hpp"

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 800;

// Blocks of random opaque colours: the world layer, 640 × 400 at zoom 2.
std::vector<std::uint8_t> world_picture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  std::mt19937 rng(7);
  std::vector<std::uint32_t> blocks(std::size_t{w / 8 + 1} * (h / 8 + 1));
  for (auto& b : blocks) b = rng() | 0xFF000000u;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t c = blocks[std::size_t{y / 8} * (w / 8 + 1) + x / 8];
      for (int k = 0; k < 4; ++k)
        rgba[(std::size_t{y} * w + x) * 4 + k] = std::uint8_t(c >> (8 * k));
    }
  }
  return rgba;
}

// The overlay at interface scale 2: clear, with one translucent panel.
std::vector<std::uint8_t> overlay_picture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 0);
  for (std::uint32_t y = h / 4; y < h / 2; ++y) {
    for (std::uint32_t x = w / 4; x < w / 2; ++x) {
      std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
      p[0] = 30, p[1] = 25, p[2] = 10, p[3] = 180;
    }
  }
  return rgba;
}

std::unique_ptr<GlHarness> open_frame(benchmark::State& state) {
  std::ostringstream log;
  auto opened = GlHarness::open(kWidth, kHeight, log);
  if (!opened) {
    state.SkipWithError(("no OpenGL 3.3 context: " + opened.error().to_string()).c_str());
    return nullptr;
  }
  Presenter& presenter = (*opened)->presenter();
  gpu::upload_layer(presenter, 0, world_picture(kWidth / 2, kHeight / 2), kWidth / 2, kHeight / 2);
  gpu::upload_layer(presenter, 1, overlay_picture(kWidth / 2, kHeight / 2), kWidth / 2,
                    kHeight / 2);
  return std::move(*opened);
}

// Drawing into an offscreen framebuffer and waiting for the GPU to finish.
void BM_PresentFrame1280x800(benchmark::State& state) {
  auto harness = open_frame(state);
  if (harness == nullptr) return;
  const auto look = static_cast<std::uint8_t>(state.range(0));
  const std::array<LayerView, 2> views{LayerView{0.5f, {0, 0}, look},
                                       LayerView{0.5f, {0, 0}, gpu::kLookSharp}};
  const gpu::Grade grade{1.1f, false, gpu::kIdentityMatrix, 0};
  harness->draw(kWidth, kHeight, views, grade);  // the driver compiles the shader here
  for (auto _ : state) harness->draw(kWidth, kHeight, views, grade);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresentFrame1280x800)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
