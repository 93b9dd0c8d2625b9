// One explosion among 200 items: a barrel blows up in a yard of crates and
// creatures laid from a fixed seed within 400 units of it. The blast leaves
// its flame, strikes every item within 160 units (crates are knocked away,
// creatures hurt and turned on the Avatar) and keeps the barrel. Between
// explosions the flame, the knocks and the creatures' wounds are undone, so
// that every explosion meets the same yard.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/combat/explode.hpp"

namespace {

constexpr std::uint32_t kExplodeAvatarShape = 1;
constexpr std::uint32_t kCrate = 3;
constexpr std::uint32_t kBarrel = 4;
constexpr std::uint32_t kExplodeSkeleton = 119;
constexpr ItemNumber kBarrelItem = 256;
constexpr int kItems = 200;
constexpr int kCreatures = 40;
constexpr std::int32_t kCentre = 8000;

Game yard() {
  const ShapeInfo body{.x_size = 2, .y_size = 2, .z_size = 8};
  Game g = support::GameBuilder(3)
               .shape(kExplodeAvatarShape, body)
               .shape(kCrate, {.x_size = 1, .y_size = 1, .z_size = 2, .weight = 10})
               .shape(kBarrel, {.x_size = 1, .y_size = 1, .z_size = 2, .weight = 10})
               .shape(kExplodeSkeleton, body)
               .started({3})
               .build();
  StoredItem avatar = support::stored_at(kExplodeAvatarShape, kCentre + 600, kCentre);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  support::lay(g, g.world, kBarrelItem, support::stored_at(kBarrel, kCentre, kCentre));
  XorShift32 r{4242};
  const auto near = [&r] { return kCentre - 400 + static_cast<std::int32_t>(r.next() % 801); };
  for (int i = 0; i < kItems - 1 - kCreatures; ++i)
    support::lay(
        g, g.world, static_cast<ItemNumber>(kBarrelItem + 1 + i),
        support::stored_at(kCrate, near(), near(), static_cast<std::int32_t>(r.next() % 64)));
  for (int i = 0; i < kCreatures; ++i) {
    const auto n = static_cast<ItemNumber>(10 + i);
    StoredItem s = support::stored_at(kExplodeSkeleton, near(), near());
    s.npc = n;
    support::lay(g, g.world, n, s);
  }
  for (NpcStats& s : g.npc_stats) {
    s.hit_points = 30000;
    s.strength = 12;
    s.dexterity = 12;
  }
  g.world.rng.state = 2024;
  return g;
}

// A yard with room for the flames of the next kRounds explosions, as a
// World in play has: the first record past a fresh World's end would move
// all its lists.
constexpr int kRounds = 64;

Game fresh_yard() {
  Game g = yard();
  world::reserve_records(g.world, kRounds);
  return g;
}

void BM_ExplodeAmong200Items(benchmark::State& state) {
  Game g = fresh_yard();
  std::int64_t struck = 0;
  int round = 0;
  for (auto _ : state) {
    combat::explode(g, kBarrelItem, false);
    struck += static_cast<std::int64_t>(g.moving_items.list.size());
    for (const ItemTimer& t : g.timers.item_timers) world::remove_item(g.world, t.item);
    g.timers.item_timers.clear();
    g.moving_items.list.clear();
    g.world.animations.clear();
    for (NpcStats& s : g.npc_stats) s.hit_points = 30000;
    // The World keeps a removed flame in its cell lists: a new yard now and
    // then, so that the flames of earlier rounds do not slow the search.
    if (++round == kRounds) {
      state.PauseTiming();
      g = fresh_yard();
      round = 0;
      state.ResumeTiming();
    }
  }
  state.counters["knocked/blast"] =
      static_cast<double>(struck) /
      static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ExplodeAmong200Items);

}  // namespace
