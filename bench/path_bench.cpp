// The pathfinder and the path followers on the largest map of the full-size
// synthetic game: searches that run to the expansion limit, and ticks of 100
// followers: walking to random points near them (fixed seeds), each sent on
// again when its walk ends, and walking long known paths back and forth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "bench/largest_map.hpp"
#include "tests/support/anim_writer.hpp"
#include "tqengine/src/path/find.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/ground.hpp"

namespace {

constexpr std::uint32_t kActorShape = 128;  // 1 x 1 x 5, solid
constexpr std::uint64_t kWalk = 0;

// Four entries of 8 units in climbing steps, and a standing action.
AnimTable walk_table() {
  support::ActionSpec stand;
  for (std::uint16_t d = 0; d < 8; ++d) stand.frames.push_back(support::frame_bytes(d));
  const Bytes bytes = support::AnimWriter()
                          .action(kActorShape, kWalk, support::climbing_walk(4))
                          .action(kActorShape, 2, stand)
                          .build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

// Actors standing on the ground at random points of the map.
struct Walkers {
  World world;
  AnimTable table = walk_table();
  std::vector<ItemNumber> actors;
  std::mt19937 rng{4141};

  explicit Walkers(std::size_t count) : world(bench::largest_map()) {
    for (std::size_t i = 0; i < count; ++i) {
      const WorldPoint p = bench::random_point(rng);
      StoredItem s;
      s.shape = kActorShape;
      s.x = p.x;
      s.y = p.y;
      s.z = p.z;
      s.npc = 2;
      const ItemNumber a = *world::add_item(world, bench::largest_map_data(), s, true);
      if (const auto ground = collision::ground_height(world, a)) {
        s.z = *ground;
        world::set_record_of(world, bench::largest_map_data(), a, s);
      }
      // Only actors free to walk in most directions, so that searches run
      // long; the others leave the map.
      if (free_directions(a) < 6) {
        world::remove_item(world, a);
        --i;
        continue;
      }
      actors.push_back(a);
    }
  }
  int free_directions(ItemNumber a) const {
    int free = 0;
    for (std::uint64_t d = 0; d < 8; ++d)
      free += actors::try_steps(world, table, a, kWalk, d) ? 1 : 0;
    return free;
  }
  actors::AnimData data() const { return {bench::largest_map_data(), table}; }
  WorldPoint near(ItemNumber a) {
    std::uniform_int_distribution<std::int32_t> offset(-320, 320);
    const StoredItem& s = world::find(world, a)->stored;
    return {s.x + offset(rng), s.y + offset(rng), s.z};
  }
};

// Targets out of reach: every search expands its 300 nodes, unless the
// actor is shut in.
// Searches by 64 actors in turn to the targets `target` picks for them.
template <class Target>
void search_in_turn(benchmark::State& state, Target target, bool actors_block) {
  Walkers w(64);
  const actors::AnimData d = w.data();
  std::size_t i = 0, found = 0, searches = 0;
  for (auto _ : state) {
    const ItemNumber a = w.actors[i++ % w.actors.size()];
    const WorldPoint t = target(w, a);
    const auto path = path::find(w.world, d, a, kWalk, t.x, t.y, 48, actors_block);
    found += path.has_value();
    ++searches;
    benchmark::DoNotOptimize(path);
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(searches);
}

void BM_PathFindToTheLimit(benchmark::State& state) {
  search_in_turn(
      state,
      [](Walkers& w, ItemNumber a) {
        const StoredItem& s = world::find(w.world, a)->stored;
        return WorldPoint{s.x + 30000, s.y, s.z};
      },
      true);
}
BENCHMARK(BM_PathFindToTheLimit);

// Searches to random points within 320 units, as wandering makes them.
void BM_PathFindNearby(benchmark::State& state) {
  search_in_turn(
      state, [](Walkers& w, ItemNumber a) { return w.near(a); }, false);
}
BENCHMARK(BM_PathFindNearby);

// One tick: the followers' step and the animation step they feed.
void BM_StepFollowers100(benchmark::State& state) {
  Walkers w(100);
  const actors::AnimData d = w.data();
  ScriptState scripts;
  scripts.machine = vm::make(scripts.archive, std::nullopt);
  UsecodeVm& m = scripts.machine;
  PathFollowers list;
  auto send = [&](ItemNumber a) {
    const std::uint16_t pid = procs::insert(m, std::nullopt, NativeBody{}, a, 516);
    list.push_back(path::new_follower(a, w.near(a), 0, 0, pid));
  };
  for (const ItemNumber a : w.actors) send(a);
  std::size_t ended = 0, ticks = 0;
  for (auto _ : state) {
    path::step_followers(list, d, w.world, m);
    actors::step_all(w.world, d, {});
    w.world.step_sounds.clear();
    w.world.unsupported.clear();
    if (list.size() < w.actors.size()) {
      // Each ended walk starts again from where it ended.
      ended += w.actors.size() - list.size();
      m.processes.erase_if([](const Process& p) { return p.finished; });
      std::vector<ItemNumber> idle = w.actors;
      for (const PathFollower& f : list) std::erase(idle, f.actor);
      for (const ItemNumber a : idle) send(a);
    }
    ++ticks;
  }
  state.counters["ended/tick"] = static_cast<double>(ended) / static_cast<double>(ticks);
}
BENCHMARK(BM_StepFollowers100);

// The steady state: 100 walks that last many ticks, each between the
// actor's start and a point that a first search reached in at least
// `kLongWalk` steps, back and forth. A tick mostly steps followers; only
// the few that end or re-plan search.
constexpr std::size_t kLongWalk = 6;

struct Shuttle {
  ItemNumber actor = 0;
  WorldPoint home, away;
  bool outward = true;
};

std::optional<WorldPoint> long_walk_target(Walkers& w, ItemNumber a) {
  const actors::AnimData d = w.data();
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::uniform_int_distribution<std::int32_t> offset(-480, 480);
    const StoredItem& s = world::find(w.world, a)->stored;
    const WorldPoint t{s.x + offset(w.rng), s.y + offset(w.rng), s.z};
    const auto found = path::find(w.world, d, a, kWalk, t.x, t.y, 48, false);
    if (found && found->steps.size() >= kLongWalk) return t;
  }
  return std::nullopt;
}

void BM_StepFollowers100Steady(benchmark::State& state) {
  Walkers w(300);
  const actors::AnimData d = w.data();
  std::vector<Shuttle> shuttles;
  for (const ItemNumber a : w.actors) {
    if (shuttles.size() == 100) break;
    const StoredItem& s = world::find(w.world, a)->stored;
    if (const auto t = long_walk_target(w, a)) shuttles.push_back({a, {s.x, s.y, s.z}, *t, true});
  }
  state.counters["walkers"] = static_cast<double>(shuttles.size());
  ScriptState scripts;
  scripts.machine = vm::make(scripts.archive, std::nullopt);
  UsecodeVm& m = scripts.machine;
  PathFollowers list;
  auto send = [&](Shuttle& t) {
    const WorldPoint to = t.outward ? t.away : t.home;
    const std::uint16_t pid = procs::insert(m, std::nullopt, NativeBody{}, t.actor, 516);
    list.push_back(path::new_follower(t.actor, to, 0, 0, pid));
  };
  for (Shuttle& t : shuttles) send(t);
  std::size_t ended = 0, ticks = 0;
  for (auto _ : state) {
    path::step_followers(list, d, w.world, m);
    actors::step_all(w.world, d, {});
    w.world.step_sounds.clear();
    w.world.unsupported.clear();
    if (list.size() < shuttles.size()) {
      ended += shuttles.size() - list.size();
      m.processes.erase_if([](const Process& p) { return p.finished; });
      for (Shuttle& t : shuttles) {
        if (std::ranges::any_of(list, [&](const PathFollower& f) { return f.actor == t.actor; }))
          continue;
        t.outward = !t.outward;
        send(t);
      }
    }
    ++ticks;
  }
  state.counters["ended/tick"] = static_cast<double>(ended) / static_cast<double>(ticks);
}
BENCHMARK(BM_StepFollowers100Steady);

}  // namespace
