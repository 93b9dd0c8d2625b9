// One frame update of a new game of the full-size synthetic game on its
// largest map while the player walks the Avatar: the Avatar's actions for
// the frame (eight-entry walking steps with footsteps, turning round every
// 90 frames) and the tick of 1/30 s that the frame time brings, the events
// it posts taken as the player would. The Avatar walks on a floor laid
// under it, 2048 units square, among the map's items.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/largest_map.hpp"
#include "bench/walking_avatar.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"

namespace {

constexpr int kLegFrames = 90;
constexpr std::uint64_t kEast = 2;
constexpr std::uint64_t kWest = 6;

void BM_FrameUpdateAvatarWalkingLargestMap(benchmark::State& state) {
  auto started =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  if (!started || world::find(started->world, kAvatar) == nullptr) {
    state.SkipWithError(started ? "no Avatar" : started.error().to_string().c_str());
    return;
  }
  Game& g = *started;
  bench::make_avatar_walk(g);
  AvatarInput in;
  in.walk = 1;
  int frame = 0;
  std::int64_t moved = 0;
  std::int32_t x = world::find(g.world, kAvatar)->stored.x;
  for (auto _ : state) {
    in.direction = (frame++ / kLegFrames) % 2 == 0 ? kEast : kWest;
    benchmark::DoNotOptimize(game::update(g, game::kTickSeconds, in));
    benchmark::DoNotOptimize(game::take_events(g));
    const std::int32_t now = world::find(g.world, kAvatar)->stored.x;
    moved += now != x ? 1 : 0;
    x = now;
  }
  // The share of frames in which the Avatar moved: a walk that stops at
  // something in its way would measure less than walking.
  state.counters["moving"] = frame > 0 ? static_cast<double>(moved) / frame : 0;
}
BENCHMARK(BM_FrameUpdateAvatarWalkingLargestMap);

}  // namespace
