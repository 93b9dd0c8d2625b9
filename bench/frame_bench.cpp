// One whole frame of the player on the largest map of the full-size game
// while the Avatar walks: the held arrow key turned into the Avatar's input,
// the game's update, the painter's update, the paint of the world layer at
// sprite scale 2 and its upload handed to a presenter that only takes it.
// The Avatar turns round every 90 frames on the floor laid under it; the
// frame clock advances 1/30 s a frame, so every frame runs one tick.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/largest_map.hpp"
#include "bench/walking_avatar.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace {

constexpr int kLegFrames = 90;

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

void BM_PlayerFrameWalkingLargestMap(benchmark::State& state) {
  auto started =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  if (!started || world::find(started->world, kAvatar) == nullptr) {
    state.SkipWithError(started ? "no Avatar" : started.error().to_string().c_str());
    return;
  }
  App a;
  a.services.game.emplace(std::move(*started));
  Game& g = *a.services.game;
  bench::make_avatar_walk(g);
  auto clock = std::make_shared<FrameClock>();
  a.services.clock = clock;
  const shell::PixelSize size{static_cast<std::uint32_t>(state.range(0)),
                              static_cast<std::uint32_t>(state.range(1))};
  a.services.window = std::make_shared<BenchWindow>(size);
  auto owned = std::make_unique<TakingPresenter>();
  TakingPresenter& presenter = *owned;
  a.services.presenter = std::move(owned);
  a.view.interface_scale = 2;
  a.view.shown_zoom = 2.0f;
  a.view.target_zoom = 2.0f;
  ui::reset_view(a);
  draw::redraw(a);  // the first frame has no interval
  const auto avatar_x = [&g] {
    const Item* avatar = world::find(g.world, kAvatar);
    return avatar != nullptr ? avatar->stored.x : 0;
  };
  int frame = 0;
  std::int64_t moved = 0;
  std::int32_t x = avatar_x();
  const std::int64_t uploads_before = presenter.uploads;
  for (auto _ : state) {
    const bool east = (frame++ / kLegFrames) % 2 == 0;
    a.input.held_keys = {east ? app::KeyCode::ArrowRight : app::KeyCode::ArrowLeft};
    clock->t += std::chrono::microseconds(33334);
    draw::redraw(a);
    const std::int32_t now = avatar_x();
    moved += now != x ? 1 : 0;
    x = now;
  }
  // The shares of frames in which the Avatar moved and the world layer was
  // painted: a walk that stalls, or a frame that skips its paint, would
  // measure less than the whole frame.
  const double frames = frame > 0 ? frame : 1;
  state.counters["moving"] = static_cast<double>(moved) / frames;
  state.counters["painted"] = static_cast<double>(presenter.uploads - uploads_before) / frames;
  state.counters["scale"] = a.frame.sprite_scale;
}
BENCHMARK(BM_PlayerFrameWalkingLargestMap)
    ->Args({1280, 800})
    ->Args({2560, 1600})
    ->ArgNames({"w", "h"})
    ->UseRealTime()  // a large window is painted by several threads
    ->Unit(benchmark::kMillisecond);

}  // namespace
