// Shape decoding and RGBA conversion over a full-size synthetic archive.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/shape.hpp"

namespace {

using support::Compression;
using support::FramePicture;

constexpr int kShapes = 2000;
constexpr int kFramesPerShape = 10;

// A frame like the game's: an outline with transparent surroundings, inside
// it spans of one colour (fill runs) between stretches of varied pixels.
FramePicture synthetic_frame(std::mt19937& rng) {
  std::uniform_int_distribution<std::uint32_t> side(10, 64);
  std::uniform_int_distribution<std::uint32_t> span(1, 24);
  std::uniform_int_distribution<std::uint32_t> colour(0, 255);
  FramePicture p;
  p.width = side(rng);
  p.height = side(rng);
  p.x_offset = static_cast<std::int16_t>(p.width / 2);
  p.y_offset = static_cast<std::int16_t>(p.height - 1);
  p.pixels.assign(std::size_t{p.width} * p.height, 0);
  p.mask.assign(p.pixels.size(), 0);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    const std::uint32_t inset = (y * 7 + rng() % 5) % (p.width / 3 + 1);
    std::uint32_t x = inset;
    while (x + inset < p.width) {
      const bool fill = rng() % 4 != 0;
      const std::uint32_t n = std::min<std::uint32_t>(fill ? span(rng) : 1 + static_cast<std::uint32_t>(rng() % 6), p.width - inset - x);
      const std::uint8_t base = static_cast<std::uint8_t>(colour(rng));
      for (std::uint32_t k = 0; k < n; ++k) p.set(x + k, y, fill ? base : static_cast<std::uint8_t>(base + k % 4));
      x += n;
      if (rng() % 12 == 0) x += span(rng);  // a hole
    }
  }
  return p;
}

const Bytes& synthetic_archive() {
  static const Bytes archive = [] {
    std::mt19937 rng(20240601);
    support::FlexWriter flex;
    for (int s = 0; s < kShapes; ++s) {
      support::ShapeWriter shape;
      for (int f = 0; f < kFramesPerShape; ++f) {
        shape.add(synthetic_frame(rng), f % 4 == 3 ? Compression::Literal : Compression::Runs);
      }
      flex.add(shape.build());
    }
    return flex.build();
  }();
  return archive;
}

ShapeArchive parsed_archive() {
  auto flex = flex::parse(synthetic_archive());
  return shape::new_archive(std::move(flex).value());
}

void BM_ShapeArchiveParse(benchmark::State& state) {
  const Bytes& file = synthetic_archive();
  for (auto _ : state) {
    state.PauseTiming();
    Bytes copy = file;
    state.ResumeTiming();
    auto flex = flex::parse(std::move(copy));
    ShapeArchive archive = shape::new_archive(std::move(flex).value());
    benchmark::DoNotOptimize(archive);
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ShapeArchiveParse)->Unit(benchmark::kMillisecond);

std::uint64_t frame_pixels(const std::vector<Shape>& shapes) {
  std::uint64_t pixels = 0;
  for (const Shape& s : shapes) {
    for (const Frame& f : s.frames) pixels += f.pixels.size();
  }
  return pixels;
}

std::vector<Shape> decode_all(const ShapeArchive& archive) {
  std::vector<Shape> shapes;
  for (std::uint32_t n = 0; n < archive.archive.count(); ++n) {
    if (auto s = shape::parse(*flex::entry(archive.archive, n))) shapes.push_back(std::move(s).value());
  }
  return shapes;
}

// Every frame of every shape, without the cache, as a first load decodes them.
void BM_ShapeDecodeEveryFrame(benchmark::State& state) {
  const ShapeArchive archive = parsed_archive();
  const std::uint64_t pixels = frame_pixels(decode_all(archive));
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < archive.archive.count(); ++n) {
      auto s = shape::parse(*flex::entry(archive.archive, n));
      benchmark::DoNotOptimize(s);
    }
  }
  state.counters["frames"] = kShapes * kFramesPerShape;
  state.counters["pixels"] = static_cast<double>(pixels);
  state.counters["pixels_per_s"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShapeDecodeEveryFrame)->Unit(benchmark::kMillisecond);

void BM_FrameToRgba(benchmark::State& state) {
  const std::vector<Shape> shapes = decode_all(parsed_archive());
  const std::uint64_t pixels = frame_pixels(shapes);
  Palette palette;
  for (std::size_t i = 0; i < palette.rgba.size(); ++i) palette.rgba[i] = static_cast<std::uint8_t>(i * 7);
  const ColourTransforms transforms = palette::builtin_transforms();
  for (auto _ : state) {
    for (const Shape& s : shapes) {
      for (const Frame& f : s.frames) {
        Bytes rgba = shape::frame_to_rgba(f, palette, &transforms);
        benchmark::DoNotOptimize(rgba.data());
      }
    }
  }
  state.counters["pixels_per_s"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameToRgba)->Unit(benchmark::kMillisecond);

}  // namespace
