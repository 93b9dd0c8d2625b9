// Shape decoding and RGBA conversion over a full-size synthetic archive.
#include <benchmark/benchmark.h>

#include "tests/support/full_game.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/shape.hpp"

namespace {

// Built on the first call and kept for the program's life, so the benchmarks share one archive and
// pay for its generation once.
const Bytes& synthetic_archive() {
  static const Bytes archive = support::full_shape_archive(20240601);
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
    // Parsing consumes the buffer it is handed, so each iteration needs a new one; copying with
    // the clock paused keeps that cost out of the result.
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

// A shape that fails to parse is left out, so a position in the result need not be the shape's
// number in the archive.
std::vector<Shape> decode_all(const ShapeArchive& archive) {
  std::vector<Shape> shapes;
  for (std::uint32_t n = 0; n < archive.archive.count(); ++n) {
    if (auto s = shape::parse(*flex::entry(archive.archive, n)))
      shapes.push_back(std::move(s).value());
  }
  return shapes;
}

// Every frame of every shape, without the cache, as a first load decodes them.
void BM_ShapeDecodeEveryFrame(benchmark::State& state) {
  const ShapeArchive archive = parsed_archive();
  // One untimed pass counts the pixels of a full decode; its shapes are dropped at once, and the
  // timed loop decodes from the archive again.
  const std::uint64_t pixels = frame_pixels(decode_all(archive));
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < archive.archive.count(); ++n) {
      auto s = shape::parse(*flex::entry(archive.archive, n));
      benchmark::DoNotOptimize(s);
    }
  }
  state.counters["frames"] =
      static_cast<double>(support::full_game::kShapes * support::full_game::kFramesPerShape);
  state.counters["pixels"] = static_cast<double>(pixels);
  // The count is for one iteration; the flag multiplies it by the iterations and divides by the
  // time, so 1,000 pixels over 10 iterations in 2 seconds give 5,000 a second.
  state.counters["pixels_per_s"] = benchmark::Counter(
      static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShapeDecodeEveryFrame)->Unit(benchmark::kMillisecond);

void BM_FrameToRgba(benchmark::State& state) {
  // Decoded before the timed loop, so that only the conversion is measured.
  const std::vector<Shape> shapes = decode_all(parsed_archive());
  const std::uint64_t pixels = frame_pixels(shapes);
  Palette palette;
  // The cast wraps at 256, so byte 40 gets 280 - 256 = 24.
  for (std::size_t i = 0; i < palette.rgba.size(); ++i)
    palette.rgba[i] = static_cast<std::uint8_t>(i * 7);
  const ColourTransforms transforms = palette::builtin_transforms();
  for (auto _ : state) {
    for (const Shape& s : shapes) {
      for (const Frame& f : s.frames) {
        RgbaImage rgba = shape::frame_to_rgba(f, palette, &transforms);
        benchmark::DoNotOptimize(rgba.pixels.data());
      }
    }
  }
  state.counters["pixels_per_s"] = benchmark::Counter(
      static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameToRgba)->Unit(benchmark::kMillisecond);

}  // namespace
