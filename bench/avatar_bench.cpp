// One frame update of a new game of the full-size synthetic game on its
// largest map while the player walks the Avatar: the Avatar's actions for
// the frame (eight-entry walking steps with footsteps, turning round every
// 90 frames) and the tick of 1/30 s that the frame time brings, the events
// it posts taken as the player would. The Avatar walks on a floor laid
// under it, 2048 units square, among the map's items.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/largest_map.hpp"
#include "tests/support/anim_writer.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/avatar/start_pose.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/run/start.hpp"
#include "tqengine/src/game/run/tick.hpp"

namespace {

constexpr std::uint32_t kFloorShape = 1999;
constexpr std::int32_t kFloorHalf = 1024;
constexpr int kLegFrames = 90;
constexpr std::uint64_t kEast = 2;
constexpr std::uint64_t kWest = 6;

// Walking: eight entries advancing 2 (8 units) in climbing steps, footsteps
// on 0 and 4; standing and the two turns: one entry each.
AnimTable avatar_table(std::uint32_t shape) {
  support::ActionSpec walk{0, 0, {}}, stand{0, 0, {}};
  for (std::uint16_t d = 0; d < 8; ++d) {
    for (std::uint16_t k = 0; k < 8; ++k) {
      walk.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(d * 8 + k),
                                                 k % 4 == 0 ? 0x08 : 0, 0, 0, 2, 0x02));
    }
    stand.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(64 + d)));
  }
  const Bytes bytes = support::AnimWriter()
                          .action(shape, 0, walk)
                          .action(shape, 2, stand)
                          .action(shape, 32, stand)
                          .action(shape, 33, stand)
                          .build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

// A flat walkable floor under the Avatar, at its height.
void lay_floor(Game& g) {
  ShapeInfo& floor = g.data->shape_info.at(kFloorShape);
  floor = ShapeInfo{};
  floor.flags = shapeflag::kSurfaceB;
  floor.x_size = 2 * kFloorHalf / 32;
  floor.y_size = 2 * kFloorHalf / 32;
  const StoredItem a = world::find(g.world, kAvatar)->stored;
  StoredItem s;
  s.shape = kFloorShape;
  s.x = a.x + kFloorHalf;
  s.y = a.y + kFloorHalf;
  s.z = a.z;
  world::add_item(g.world, *g.world_data, s, true);
}

void BM_FrameUpdateAvatarWalkingLargestMap(benchmark::State& state) {
  auto started =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  if (!started || world::find(started->world, kAvatar) == nullptr) {
    state.SkipWithError(started ? "no Avatar" : started.error().to_string().c_str());
    return;
  }
  Game& g = *started;
  g.data->anim = avatar_table(world::find(g.world, kAvatar)->stored.shape);
  lay_floor(g);
  g.avatar = avatar::start_pose({*g.data, *g.world_data}, g.world);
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
