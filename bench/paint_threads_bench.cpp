// One thread against the painter's own choice of up to N threads, measured
// in pairs: within one run, short blocks of frames of a painter that always
// paints on one thread alternate with blocks of a painter that chooses among
// up to N, over the same view of the largest map, so that whatever load the
// machine carries falls on both alike. Each pair gives the ratio of the
// chosen count's time to one thread's; the median and the spread of those
// ratios say whether the choice costs more than one thread, which separate
// rows taken minutes apart cannot on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "bench/dense_view.hpp"
#include "bench/largest_map.hpp"
#include "bench/shares.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqrender/src/thread_choice.hpp"

namespace {

constexpr unsigned kBlock = 4;  // frames of each painter in turn

// What the player keeps from frame to frame: the canvas with its record of
// drawn tiles and the sprites, here shared by both painters, so that the
// pair differs only in the painter (and its choice of thread count).
struct Pair {
  Bytes pixels;
  Canvas canvas;
  DrawnTiles drawn;
  SpriteCache cache = sprite::cache_new();
  Painter one = painter::make();   // always one thread
  Painter many = painter::make();  // the painter's choice of up to N
};

std::unique_ptr<Pair> make_pair(std::uint32_t width, std::uint32_t height) {
  auto s = std::make_unique<Pair>();
  s->pixels.resize(std::size_t{width} * height * 4);
  s->canvas = *canvas::make(s->pixels, width, height);
  s->canvas.drawn = &s->drawn;
  sprite::cache_set_scale(s->cache, 1, Scaler::nearest());
  s->one.threads.pinned = 1;
  return s;
}

SpriteSource source() {
  const GameData& g = bench::full_game();
  return {g.shapes, g.palette, g.transforms, g.shape_info};
}

// The seconds kBlock paints of the screen took, and the threads the last
// of them used.
double paint_block(Pair& s, Painter& p, std::int32_t x, std::int32_t y, unsigned& threads) {
  const SpriteSource src = source();
  World& w = bench::largest_map();
  const auto start = std::chrono::steady_clock::now();
  for (unsigned f = 0; f < kBlock; ++f) {
    painter::paint(p, bench::largest_map_data(), src, w, s.cache, x, y, s.canvas, {});
    benchmark::DoNotOptimize(s.pixels.data());
  }
  const auto end = std::chrono::steady_clock::now();
  // The block's last frame ends here, not when this painter's next block
  // begins after the other's.
  thread_choice::paint_begins(
      p.threads,
      static_cast<std::uint64_t>(std::chrono::nanoseconds(end.time_since_epoch()).count()));
  const std::chrono::duration<double> took = end - start;
  const ThreadChoice& c = p.threads;
  threads = c.pinned != 0 ? c.pinned : std::min(1u << c.trying, std::max(c.most, 1u));
  return took.count();
}

// Arguments: width, height, sparse (0) or densest (1) view, N. The time
// shown is the chosen count's frame; the counters: one thread's frame
// ("one_ms", median), the ratio's median and its 10th and 90th percentiles,
// the ratio of the two painters' whole times ("ratio_sum"), and the share of frames the chosen
// painter painted on more than one thread.
void BM_PaintThreadsPaired(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  const auto most = static_cast<unsigned>(state.range(3));
  // Kept from run to run, as the player keeps its painter: the chooser's
  // first trials of every count are paid once, as in play.
  static std::map<std::vector<std::int64_t>, std::unique_ptr<Pair>> kept;
  std::unique_ptr<Pair>& pair =
      kept[{state.range(0), state.range(1), state.range(2), state.range(3)}];
  if (!pair) pair = make_pair(width, height);
  static const ScreenRect dense = bench::densest_view(bench::largest_map(), 1280, 800);
  const ScreenRect sparse{-640, 1648, 1280, 800};
  const ScreenRect& view = state.range(2) == 1 ? dense : sparse;
  const std::int32_t x = view.x + view.w / 2 - static_cast<std::int32_t>(width / 2);
  const std::int32_t y = view.y + view.h / 2 - static_cast<std::int32_t>(height / 2);
  painter::limit_threads(most);
  std::vector<double> ratios;
  std::vector<double> ones;
  double one_sum = 0;
  double many_sum = 0;
  std::uint64_t blocks = 0;
  std::uint64_t slower = 0;
  std::uint64_t wide = 0;
  unsigned threads = 1;
  for (auto _ : state) {
    // Which painter goes first alternates, so that neither always finds the
    // caches as the other left them.
    double one = 0;
    double many = 0;
    if (blocks % 2 == 0) one = paint_block(*pair, pair->one, x, y, threads);
    many = paint_block(*pair, pair->many, x, y, threads);
    wide += threads > 1 ? 1 : 0;
    if (blocks % 2 == 1) one = paint_block(*pair, pair->one, x, y, threads);
    ++blocks;
    one_sum += one;
    many_sum += many;
    slower += many > one ? 1 : 0;
    ratios.push_back(many / one);
    ones.push_back(one / kBlock);
    state.SetIterationTime(many / kBlock);
  }
  painter::limit_threads(0);
  state.counters["one_ms"] = bench::at_share(ones, 0.5) * 1e3;
  state.counters["ratio"] = bench::at_share(ratios, 0.5);
  state.counters["ratio_sum"] = many_sum / std::max(one_sum, 1e-9);
  state.counters["ratio_p10"] = bench::at_share(ratios, 0.1);
  state.counters["ratio_p90"] = bench::at_share(ratios, 0.9);
  state.counters["slower"] =
      static_cast<double>(slower) / static_cast<double>(std::max(blocks, 1ul));
  state.counters["wide"] = static_cast<double>(wide) / static_cast<double>(std::max(blocks, 1ul));
}
BENCHMARK(BM_PaintThreadsPaired)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const std::int64_t w : {1920, 2560}) {
        for (const std::int64_t dense : {0, 1}) {
          for (const std::int64_t most : {1, 2, 4, 8}) b->Args({w, w * 5 / 8, dense, most});
        }
      }
    })
    ->ArgNames({"w", "h", "dense", "most"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
