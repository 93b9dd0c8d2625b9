// The renderer's hot paths: the xBRZ stage, sprite blits next to a plain
// copy of the same bytes into the same canvas, a sprite-cache hit, and the
// clear of canvases of the painted window sizes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqrender/src/xbrz.hpp"

namespace {

// Sprite-like content: blobs of a small palette with shading stripes on a
// clear ground, some of them half transparent.
Bytes sprite_picture(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  Bytes rgba(std::size_t{w} * h * 4, 0);
  std::mt19937 rng(seed);
  const std::uint32_t colours[] = {0xFF1020C0, 0xFF20A040, 0xFFE0E0E0,
                                   0xFF202020, 0xFF3070A0, 0x80FF8000};
  for (int blob = 0; blob < 120; ++blob) {
    const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h);
    const int rx = 4 + static_cast<int>(rng() % 30), ry = 4 + static_cast<int>(rng() % 40);
    const std::uint32_t base = colours[rng() % 6];
    for (int y = std::max(cy - ry, 0); y < std::min<int>(cy + ry, static_cast<int>(h)); ++y) {
      for (int x = std::max(cx - rx, 0); x < std::min<int>(cx + rx, static_cast<int>(w)); ++x) {
        const double dx = (x - cx) / double(rx), dy = (y - cy) / double(ry);
        if (dx * dx + dy * dy > 1.0) continue;
        const std::uint32_t c = ((x + y) / 3) % 4 == 0 ? (base & 0xFF7F7F7F) : base;
        std::uint8_t* p = rgba.data() + (std::size_t{static_cast<std::uint32_t>(y)} * w + x) * 4;
        for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(c >> (8 * k));
      }
    }
  }
  return rgba;
}

void BM_Xbrz4x640x400(benchmark::State& state) {
  const Bytes in = sprite_picture(640, 400, 42);
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(xbrz::scale(in, 640, 400, 4, threads));
  state.SetItemsProcessed(state.iterations() * 640 * 400);
}
// The speed-up with the thread count; 0 is as many as the machine has.
BENCHMARK(BM_Xbrz4x640x400)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Typical sprites at scale 2: 40 x 60 source pixels, an opaque body with a
// ring of half-transparent pixels round it.
Sprite typical_sprite(std::uint32_t seed) {
  const std::uint32_t w = 80, h = 120;
  Bytes rgba(std::size_t{w} * h * 4, 0);
  std::mt19937 rng(seed);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const double dx = (x - 40.0) / 40, dy = (y - 60.0) / 60, r = dx * dx + dy * dy;
      if (r > 1.0) continue;
      std::uint8_t* p = rgba.data() + (std::size_t{y} * w + x) * 4;
      p[0] = static_cast<std::uint8_t>(rng());
      p[1] = static_cast<std::uint8_t>(x * 3);
      p[2] = static_cast<std::uint8_t>(y * 2);
      p[3] = r > 0.85 || rng() % 50 == 0 ? 128 : 255;
    }
  }
  return sprite::make(std::move(rgba), w, h, 40, 119);
}

constexpr std::uint32_t kCanvasW = 1280, kCanvasH = 720;
constexpr int kSprites = 490;  // about 3.7 million pixels drawn

struct Scene {
  std::vector<Sprite> sprites;
  std::vector<std::pair<int, int>> places;
  std::size_t drawn = 0;  // pixels of one pass

  Scene() {
    for (std::uint32_t i = 0; i < 8; ++i) sprites.push_back(typical_sprite(i));
    std::mt19937 rng(7);
    for (int i = 0; i < kSprites; ++i)
      places.emplace_back(static_cast<int>(rng() % 1320) - 40, static_cast<int>(rng() % 800) - 80);
    std::size_t per_eight = 0;
    for (const Sprite& s : sprites) {
      for (const OpaqueRun& r : s.runs) per_eight += static_cast<std::size_t>(r.end - r.first);
      per_eight += s.partials.size();
    }
    drawn = per_eight * kSprites / 8;
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

void BM_BlitSprites1280x720(benchmark::State& state) {
  const Scene& sc = scene();
  std::vector<std::uint8_t> buffer(std::size_t{kCanvasW} * kCanvasH * 4);
  Canvas canvas = *canvas::make(buffer, kCanvasW, kCanvasH);
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i)
      canvas::draw_sprite(canvas, sc.sprites[i % 8], sc.places[i].first, sc.places[i].second);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(sc.drawn);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sc.drawn * 4));
}
BENCHMARK(BM_BlitSprites1280x720)->Unit(benchmark::kMillisecond);

// The blit's ceiling: the same number of bytes copied by memcpy from the same
// sprite pictures into the same canvas, one sprite row at a time, so that
// both stay in the cache as the blit's do.
void BM_CopySameBytesIntoCanvas(benchmark::State& state) {
  const Scene& sc = scene();
  std::vector<std::uint8_t> buffer(std::size_t{kCanvasW} * kCanvasH * 4);
  const std::size_t row = std::size_t{sc.sprites[0].width} * 4;
  const std::size_t rows = sc.drawn * 4 / row;
  const std::size_t canvas_rows = buffer.size() / row;
  for (auto _ : state) {
    for (std::size_t r = 0; r < rows; ++r) {
      const Sprite& from = sc.sprites[(r / sc.sprites[0].height) % 8];
      std::memcpy(buffer.data() + (r * 7 % canvas_rows) * row,
                  from.pixels.data() + (r % from.height) * row, row);
    }
    // Without the buffer's address escaping, the copies into a buffer never
    // read were dropped whole.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rows * row));
}
BENCHMARK(BM_CopySameBytesIntoCanvas)->Unit(benchmark::kMillisecond);

// The clear a paint starts with, alone, at the window sizes of
// BM_PaintWindowSize: its cost per megapixel shows where the canvas stops
// fitting in the cache and each frame's clear goes out to memory.
void BM_CanvasFill(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  std::vector<std::uint8_t> buffer(std::size_t{width} * height * 4);
  Canvas canvas = *canvas::make(buffer, width, height);
  for (auto _ : state) {
    canvas::fill(canvas, 0xFF000000u);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  const double megapixels = static_cast<double>(width) * height / 1e6;
  state.counters["megapixels"] = megapixels;
  state.counters["us_per_MP"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * megapixels / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasFill)
    ->Args({640, 400})
    ->Args({1280, 800})
    ->Args({1920, 1200})
    ->Args({2560, 1600})
    ->Unit(benchmark::kMicrosecond);

void BM_SpriteCacheHit(benchmark::State& state) {
  support::ShapeWriter w;
  w.add(support::FramePicture::solid(40, 60, 3));
  support::FlexWriter flex;
  for (int i = 0; i < 64; ++i) flex.add(w.build());
  const ShapeArchive shapes = shape::new_archive(*flex::parse(flex.build()));
  const Palette palette{};
  const ColourTransforms transforms{};
  const std::vector<ShapeInfo> infos;
  const SpriteSource source{shapes, palette, transforms, infos};
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, 2, Scaler::nearest());
  for (std::uint32_t s = 0; s < 64; ++s) sprite::cache_get(cache, source, s, 0, false);
  std::uint32_t s = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sprite::cache_get(cache, source, s, 0, false));
    s = (s + 1) & 63;
  }
}
BENCHMARK(BM_SpriteCacheHit);

}  // namespace
