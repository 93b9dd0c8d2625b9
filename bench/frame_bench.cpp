// One whole frame of the player on the largest map of the full-size game
// while the Avatar walks: the held arrow key turned into the Avatar's input,
// the game's update, the painter's update, the paint of the world layer at
// sprite scale 2 and its upload handed to a presenter that only takes it.
// The Avatar turns round every 90 frames on the floor laid under it; the
// frame clock advances 1/30 s a frame, so every frame runs one tick. The
// same at scale 1 among the map's densest items, at four window sizes and
// with the paint's threads limited to 1, 2, 4 and 8; through the crowded
// town built there (crowded_view.hpp); and through the same town with a
// fifth of its items animated scenery, the Avatar walking or standing,
// alone and in turn with the town.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/crowded_view.hpp"
#include "bench/dense_view.hpp"
#include "bench/largest_map.hpp"
#include "bench/shares.hpp"
#include "bench/walking_avatar.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqrender/src/paint.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace {

using painter::project;
using painter::ScreenPoint;

constexpr int kLegFrames = 90;
constexpr int kWarmUpFrames = 30;
// Rows compared with each other time whole walks, there and back, so that
// each averages the same frames: timed for a while instead, a 25 ms row had
// covered 20 frames of one leg and a 10 ms row 50, and a roof hidden or
// shown as the Avatar passes under it (a whole paint) moved either by
// several percent.
constexpr int kWalkFrames = 2 * kLegFrames;

// Moves the Avatar to the screen point, at its own height.
void move_avatar_to(Game& g, ScreenPoint centre) {
  const Item* avatar = world::find(g.world, kAvatar);
  if (avatar == nullptr) return;
  const WorldPoint at = bench::world_point_at(centre, avatar->stored.z);
  StoredItem s = avatar->stored;
  s.x = at.x;
  s.y = at.y;
  world::set_record_of(g.world, *g.world_data, kAvatar, s);
}

struct ItemsAround {
  std::size_t all = 0;
  std::size_t animated = 0;
};

// Items in the world whose projected points lie in a window centred on `at`,
// and how many of them animate.
ItemsAround items_around(const World& w, ScreenPoint at, shell::PixelSize size) {
  ItemsAround n;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (it.removed || it.holder.kind != holder::kWorld) continue;
    const ScreenPoint p = project(it.stored);
    if (std::abs(p.x - at.x) * 2 >= size.width || std::abs(p.y - at.y) * 2 >= size.height) continue;
    ++n.all;
    n.animated += it.animated != 0 ? 1 : 0;
  }
  return n;
}

class FrameClock final : public shell::Clock {
 public:
  shell::Instant now() const override { return t; }
  shell::Instant t = shell::Instant{} + std::chrono::hours(1);
};

class BenchWindow final : public shell::Window {
 public:
  explicit BenchWindow(shell::PixelSize s) : size(s) {}
  shell::PixelSize inner_size() const override { return size; }
  double scale_factor() const override { return 1.0; }
  std::optional<shell::PixelSize> monitor_size() const override { return std::nullopt; }
  void request_redraw() override {}
  void set_fullscreen(bool) override {}
  void set_title(const std::string&) override {}
  shell::PixelSize size;
};

// Takes the layers as a GPU upload would be handed them, and counts them.
class TakingPresenter final : public shell::Presenter {
 public:
  void resize(shell::PixelSize) override {}
  void upload_layer(int, std::span<const std::uint8_t> pixels, shell::PixelSize) override {
    benchmark::DoNotOptimize(pixels.data());
    ++uploads;
  }
  void present(const std::array<LayerView, 2>&, const gpu::Grade&) override {}
  std::int64_t uploads = 0;
};

// Where the frame looks: the Avatar where it starts at sprite scale 2, or
// moved to the middle of the densest view of the map at scale 1, with or
// without the crowded town built around it, its scenery still or animated.
enum class Where { Start, Dense, Crowded, Animated };

// A player looking at one of the views, with the clock and the presenter
// its frames use.
struct Player {
  App a;
  std::shared_ptr<FrameClock> clock = std::make_shared<FrameClock>();
  TakingPresenter* presenter = nullptr;
  bool walking = true;
  int frame = 0;
};

// One frame: the arrow key held (the Avatar turns round every kLegFrames)
// or none, the clock's step, the redraw.
void play_frame(Player& p) {
  const bool east = (p.frame++ / kLegFrames) % 2 == 0;
  p.a.input.held_keys.clear();
  if (p.walking) p.a.input.held_keys = {east ? app::KeyCode::ArrowRight : app::KeyCode::ArrowLeft};
  p.clock->t += std::chrono::microseconds(33334);
  draw::redraw(p.a);
}

// Starts the full-size game's largest map in the player, its first frame
// drawn and the warm-up frames played; the error when the game does not
// start.
std::optional<std::string> start_player(Player& p, Where where, shell::PixelSize size,
                                        unsigned pinned, bool walking) {
  auto started =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  if (!started) return started.error().to_string();
  if (world::find(started->world, kAvatar) == nullptr) return "no Avatar";
  App& a = p.a;
  a.services.game.emplace(std::move(*started));
  a.services.painter.threads.pinned = pinned;
  Game& g = *a.services.game;
  if (where != Where::Start) {
    const ScreenPoint centre = bench::town_centre(g.world);
    if (where == Where::Crowded) bench::build_crowded_town(g.world, *g.world_data, centre);
    if (where == Where::Animated)
      bench::build_crowded_town(g.world, *g.world_data, centre, &g.data->shape_info);
    move_avatar_to(g, centre);
  }
  bench::make_avatar_walk(g);
  a.services.clock = p.clock;
  a.services.window = std::make_shared<BenchWindow>(size);
  auto owned = std::make_unique<TakingPresenter>();
  p.presenter = owned.get();
  a.services.presenter = std::move(owned);
  const std::uint32_t scale = where == Where::Start ? 2 : 1;
  a.view.interface_scale = scale;
  a.view.shown_zoom = static_cast<float>(scale);
  a.view.target_zoom = static_cast<float>(scale);
  ui::reset_view(a);
  draw::redraw(a);  // the first frame has no interval
  p.walking = walking;
  // Frames before the timed ones: the first paints of the view are whole,
  // and a run of few frames, as a busy machine gives, would count them in a
  // larger share than one of many.
  while (p.frame < kWarmUpFrames) play_frame(p);
  return std::nullopt;
}

shell::PixelSize size_of(const benchmark::State& state) {
  return {static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1))};
}

void player_frame(benchmark::State& state, Where where, unsigned pinned = 0, bool walking = true) {
  const shell::PixelSize size = size_of(state);
  auto player = std::make_unique<Player>();
  if (const auto error = start_player(*player, where, size, pinned, walking)) {
    state.SkipWithError(error->c_str());
    return;
  }
  App& a = player->a;
  Game& g = *a.services.game;
  const auto avatar_x = [&g] {
    const Item* avatar = world::find(g.world, kAvatar);
    return avatar != nullptr ? avatar->stored.x : 0;
  };
  std::int64_t moved = 0;
  std::int32_t x = avatar_x();
  const std::int64_t uploads_before = player->presenter->uploads;
  const std::uint64_t repaints_before = a.frame.world_kept.repaints;
  const ThreadChoice& threads = a.services.painter.threads;
  const std::uint64_t paints_before = threads.paints;
  const std::uint64_t wide_before = threads.wide;
  const std::uint64_t orders_before = a.services.painter.order_builds;
  for (auto _ : state) {
    play_frame(*player);
    const std::int32_t now = avatar_x();
    moved += now != x ? 1 : 0;
    x = now;
  }
  // The shares of frames in which the Avatar moved and the world layer was
  // painted: a walk that stalls, or a frame that skips its paint, would
  // measure less than the whole frame.
  const int frame = player->frame;
  const double frames = frame > kWarmUpFrames ? frame - kWarmUpFrames : 1;
  state.counters["moving"] = static_cast<double>(moved) / frames;
  state.counters["painted"] =
      static_cast<double>(player->presenter->uploads - uploads_before) / frames;
  // The share painted by redrawing only what changed since the last frame.
  state.counters["kept"] =
      static_cast<double>(a.frame.world_kept.repaints - repaints_before) / frames;
  // The share that put the view's items in order anew.
  state.counters["ordered"] =
      static_cast<double>(a.services.painter.order_builds - orders_before) / frames;
  state.counters["scale"] = a.frame.sprite_scale;
  // Of the whole paints, the share painted on more than one thread.
  const std::uint64_t paints = threads.paints - paints_before;
  state.counters["whole"] = static_cast<double>(paints) / frames;
  state.counters["wide"] =
      static_cast<double>(threads.wide - wide_before) / static_cast<double>(std::max(paints, 1ul));
  const Item* avatar = world::find(g.world, kAvatar);
  if (where != Where::Start && avatar != nullptr) {
    const ScreenPoint at = project(avatar->stored);
    const ItemsAround around = items_around(g.world, at, size);
    state.counters["items_in_view"] = static_cast<double>(around.all);
    state.counters["animated_in_view"] = static_cast<double>(around.animated);
  }
}

void BM_PlayerFrameWalkingLargestMap(benchmark::State& state) { player_frame(state, Where::Start); }
BENCHMARK(BM_PlayerFrameWalkingLargestMap)
    ->Args({1280, 800})
    ->Args({2560, 1600})
    ->ArgNames({"w", "h"})
    ->UseRealTime()  // a large window is painted by several threads
    ->Unit(benchmark::kMillisecond);

// The same frame at scale 1 among the map's densest items, at four window
// sizes; the last argument, when not 0, is the most threads the paint uses.
void BM_PlayerFrameDenseView(benchmark::State& state) {
  painter::limit_threads(static_cast<unsigned>(state.range(2)));
  player_frame(state, Where::Dense);
  painter::limit_threads(0);
}
BENCHMARK(BM_PlayerFrameDenseView)
    ->Args({640, 400, 0})
    ->Args({1280, 800, 0})
    ->Args({1920, 1200, 0})
    ->Args({2560, 1600, 0})
    ->Args({640, 400, 1})
    ->Args({1280, 800, 1})
    ->Args({1920, 1200, 1})
    ->Args({2560, 1600, 1})
    ->Args({1920, 1200, 2})
    ->Args({1920, 1200, 4})
    ->Args({1920, 1200, 8})
    ->Args({2560, 1600, 2})
    ->Args({2560, 1600, 4})
    ->Args({2560, 1600, 8})
    ->ArgNames({"w", "h", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same frames at the two largest windows with exactly 1, 2, 4 or 8
// threads, as the painter painted before it chose the count by how fast
// each painted: beside the rows above with those counts as the most.
void BM_PlayerFrameDenseViewFixedThreads(benchmark::State& state) {
  painter::limit_threads(static_cast<unsigned>(state.range(2)));
  player_frame(state, Where::Dense, static_cast<unsigned>(state.range(2)));
  painter::limit_threads(0);
}
BENCHMARK(BM_PlayerFrameDenseViewFixedThreads)
    ->ArgsProduct({{2560}, {1600}, {1, 2, 4, 8}})
    ->ArgNames({"w", "h", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same frame through the crowded town: about 5,200 items drawn in
// 1280 x 800, overdraw 5 to 6; the last argument as above.
void BM_PlayerFrameCrowdedView(benchmark::State& state) {
  painter::limit_threads(static_cast<unsigned>(state.range(2)));
  player_frame(state, Where::Crowded);
  painter::limit_threads(0);
}
BENCHMARK(BM_PlayerFrameCrowdedView)
    ->Args({640, 400, 1})
    ->Args({1280, 800, 1})
    ->Args({1920, 1200, 1})
    ->Args({2560, 1600, 1})
    ->Args({1280, 800, 0})
    ->Args({2560, 1600, 0})
    ->ArgNames({"w", "h", "threads"})
    ->Iterations(kWalkFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same frame through the crowded town with about a fifth of its items
// animated scenery (crowded_view.hpp), stepped by the game's tick as in
// play; the last argument 1 when the Avatar walks, 0 when it stands.
void BM_PlayerFrameAnimatedView(benchmark::State& state) {
  painter::limit_threads(static_cast<unsigned>(state.range(2)));
  player_frame(state, Where::Animated, 0, state.range(3) != 0);
  painter::limit_threads(0);
}
BENCHMARK(BM_PlayerFrameAnimatedView)
    ->ArgsProduct({{1280}, {800}, {1}, {0, 1}})
    ->ArgsProduct({{2560}, {1600}, {1}, {0, 1}})
    ->ArgsProduct({{640}, {400}, {1}, {1}})
    ->ArgsProduct({{1920}, {1200}, {1}, {1}})
    ->ArgsProduct({{1280}, {800}, {0}, {0, 1}})
    ->ArgsProduct({{2560}, {1600}, {0}, {0, 1}})
    ->ArgNames({"w", "h", "threads", "walking"})
    ->Iterations(kWalkFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The animated view and the town it is built from in turn on one core, a
// block of frames of each (which goes first alternates), each walking there
// and back twice: both figures and their ratio come from the same seconds
// of the machine, whose load moved the rows above by a third between runs.
// The town walks, as in its row; the animated view walks or stands (the
// last argument). Counters: each one's mean frame ("town_ms",
// "animated_ms"), the ratio of the two ("ratio"), and the median and the
// 10th and 90th percentiles of the blocks' ratios. A block's first frame
// finds the caches as the other view left them, which both pay.
constexpr int kPairBlock = 15;

void BM_PlayerFrameAnimatedPaired(benchmark::State& state) {
  painter::limit_threads(static_cast<unsigned>(state.range(2)));
  const shell::PixelSize size = size_of(state);
  auto town = std::make_unique<Player>();
  auto animated = std::make_unique<Player>();
  std::optional<std::string> error = start_player(*town, Where::Crowded, size, 0, true);
  if (!error) error = start_player(*animated, Where::Animated, size, 0, state.range(3) != 0);
  if (error) {
    painter::limit_threads(0);
    state.SkipWithError(error->c_str());
    return;
  }
  const auto block = [](Player& p) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kPairBlock; ++f) play_frame(p);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double town_sum = 0;
  double animated_sum = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    const bool town_first = ratios.size() % 2 == 0;
    const double before = town_first ? block(*town) : 0;
    const double took = block(*animated);
    const double town_took = town_first ? before : block(*town);
    town_sum += town_took;
    animated_sum += took;
    ratios.push_back(took / town_took);
    state.SetIterationTime(took / kPairBlock);
  }
  painter::limit_threads(0);
  const double frames = static_cast<double>(ratios.size()) * kPairBlock;
  state.counters["town_ms"] = town_sum / std::max(frames, 1.0) * 1e3;
  state.counters["animated_ms"] = animated_sum / std::max(frames, 1.0) * 1e3;
  state.counters["ratio"] = animated_sum / std::max(town_sum, 1e-9);
  state.counters["ratio_median"] = bench::at_share(ratios, 0.5);
  state.counters["ratio_p10"] = bench::at_share(ratios, 0.1);
  state.counters["ratio_p90"] = bench::at_share(ratios, 0.9);
}
BENCHMARK(BM_PlayerFrameAnimatedPaired)
    ->ArgsProduct({{1280}, {800}, {1}, {0, 1}})
    ->ArgsProduct({{2560}, {1600}, {1}, {0, 1}})
    ->ArgNames({"w", "h", "threads", "walking"})
    ->Iterations(2 * kWalkFrames / kPairBlock)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
