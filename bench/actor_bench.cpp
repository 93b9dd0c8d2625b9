// One tick of the actor animations on the largest map of the full-size
// synthetic game: 200 actors at random points of a fixed seed (on the ground
// under the point where there is any), each walking
// in climbing steps with footsteps, started again in a new direction when
// its walk ends or is blocked.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/largest_map.hpp"
#include "tests/support/anim_writer.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/ground.hpp"

namespace {

constexpr std::uint32_t kActorShape = 128;  // 1 x 1 x 5, solid
constexpr std::size_t kActors = 200;
constexpr std::uint64_t kWalk = 0;

// Eight entries advancing 2 (8 units) in climbing steps, footsteps on 0
// and 4; a one-entry standing action.
AnimTable walk_table() {
  support::ActionSpec walk{0, 0, {}}, stand{0, 0, {}};
  for (std::uint16_t d = 0; d < 8; ++d) {
    for (std::uint16_t k = 0; k < 8; ++k) {
      walk.frames.push_back(support::frame_bytes(static_cast<std::uint16_t>(d * 8 + k),
                                                 k % 4 == 0 ? 0x08 : 0, 0, 0, 2, 0x02));
    }
    stand.frames.push_back(support::frame_bytes(d));
  }
  const Bytes bytes =
      support::AnimWriter().action(kActorShape, kWalk, walk).action(kActorShape, 2, stand).build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

struct Crowd {
  World world;
  AnimTable table = walk_table();
  std::vector<ItemNumber> actors;

  Crowd() : world(bench::largest_map()) {
    std::mt19937 rng(2120);
    for (std::size_t i = 0; i < kActors; ++i) {
      const WorldPoint p = bench::random_point(rng);
      StoredItem s;
      s.shape = kActorShape;
      s.x = p.x;
      s.y = p.y;
      s.z = p.z;
      s.npc = 2;
      const ItemNumber a = *world::add_item(world, bench::largest_map_data(), s, true);
      // Standing on the ground under the point, where there is any.
      if (const auto ground = collision::ground_height(world, a)) {
        s.z = *ground;
        world::set_record_of(world, bench::largest_map_data(), a, s);
      }
      actors.push_back(a);
    }
  }
};

void BM_ActorsStepAll200(benchmark::State& state) {
  Crowd crowd;
  World& w = crowd.world;
  const actors::AnimData d{bench::largest_map_data(), crowd.table};
  std::uint64_t tick = 0;
  std::size_t starts = 0, unsupported = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < crowd.actors.size(); ++i) {
      const ItemNumber a = crowd.actors[i];
      if (actors::is_animating(w, a)) continue;
      actors::start_animation(w, d, a, kWalk, (i + tick / 8) % 8);
      ++starts;
    }
    unsupported += actors::step_all(w, d, {}).size();
    w.step_sounds.clear();
    ++tick;
  }
  state.counters["starts/tick"] = static_cast<double>(starts) / static_cast<double>(tick);
  state.counters["unsupported/tick"] = static_cast<double>(unsupported) / static_cast<double>(tick);
}
BENCHMARK(BM_ActorsStepAll200);

}  // namespace
