// Encoding and writing large RGBA pictures, as the map export does.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "tests/support/temp_dir.hpp"
#include "tqtool/src/png.hpp"

namespace {

constexpr std::uint32_t kSide = 4096;

// Something like a painted map: opaque black with many blocks of a
// 256-colour palette, each with a small dither, from a fixed seed.
Bytes map_like_picture() {
  Bytes rgba(std::size_t{kSide} * kSide * 4, 0);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  std::mt19937 rng(4096);
  std::vector<std::uint32_t> palette(256);
  for (auto& colour : palette) colour = rng();
  std::uniform_int_distribution<std::uint32_t> position(0, kSide - 1);
  std::uniform_int_distribution<std::uint32_t> size(8, 96);
  std::uniform_int_distribution<std::uint32_t> colour(0, 255);
  for (int block = 0; block < 20000; ++block) {
    const std::uint32_t x0 = position(rng), y0 = position(rng), w = size(rng), h = size(rng),
                        base = colour(rng);
    for (std::uint32_t y = y0; y < std::min(y0 + h, kSide); ++y) {
      for (std::uint32_t x = x0; x < std::min(x0 + w, kSide); ++x) {
        const std::uint32_t c = palette[(base + (((x * 7 + y * 3) >> 3) & 3)) & 255];
        std::uint8_t* p = &rgba[(std::size_t{y} * kSide + x) * 4];
        p[0] = static_cast<std::uint8_t>(c);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
  }
  return rgba;
}

void BM_PngEncode4096(benchmark::State& state) {
  const Bytes picture = map_like_picture();
  std::size_t encoded_size = 0;
  for (auto _ : state) {
    auto encoded = png::encode(kSide, kSide, picture);
    if (!encoded) state.SkipWithError("encode failed");
    encoded_size = encoded ? encoded->size() : 0;
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["png_bytes"] = static_cast<double>(encoded_size);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_PngEncode4096)->Unit(benchmark::kMillisecond);

void BM_WritePng4096(benchmark::State& state) {
  const Bytes picture = map_like_picture();
  support::TempDir dir;
  const std::string path = (dir / "map.png").string();
  std::ostringstream out;
  for (auto _ : state) {
    // The writer takes the pixels over, so each run gets its own copy.
    state.PauseTiming();
    Bytes copy = picture;
    state.ResumeTiming();
    auto written = cli::write_png(path, kSide, kSide, std::move(copy), out);
    if (!written) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WritePng4096)->Unit(benchmark::kMillisecond);

}  // namespace
