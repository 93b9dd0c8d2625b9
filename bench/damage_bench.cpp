// One blow through combat::damage: a creature strikes another with the
// amount and type worked out from its row, through armour and a dodge roll,
// and the struck one recoils and turns on it. Forty bystanders stand about;
// when the Avatar strikes, each is weighed as an ally. Every blow finds the
// target as the one before left it, alive and not recoiling.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/combat/damage.hpp"

namespace {

constexpr std::uint32_t kTroll = 83;
constexpr std::uint32_t kSkeleton = 119;
constexpr std::uint32_t kAvatarShape = 1;
constexpr ItemNumber kTarget = 5;
constexpr ItemNumber kAttacker = 6;
constexpr ItemNumber kFirstBystander = 10;
constexpr int kBystanders = 40;

void give_actions(Game& g, std::uint32_t shape) {
  auto action = std::make_shared<AnimAction>();
  for (auto& d : action->directions) d = {{.frame = 1}, {.frame = 2}, {.frame = 3}, {.frame = 4}};
  auto s = std::make_shared<AnimShape>();
  for (const std::uint64_t a : {2, 13, 15}) s->actions[a] = action;
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  g.data->anim.shapes[shape] = s;
}

void lay_actor(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x, std::int32_t y) {
  StoredItem s = support::stored_at(shape, x, y, 0);
  s.npc = n;
  support::lay(g, g.world, n, s);
}

Game arena() {
  const ShapeInfo body{.x_size = 2, .y_size = 2, .z_size = 8};
  Game g = support::GameBuilder(3)
               .shape(kAvatarShape, body)
               .shape(kTroll, body)
               .shape(kSkeleton, body)
               .started({3})
               .build();
  give_actions(g, kSkeleton);
  lay_actor(g, kAvatar, kAvatarShape, 4000, 4000);
  lay_actor(g, kTarget, kSkeleton, 4100, 4000);
  lay_actor(g, kAttacker, kTroll, 4000, 4100);
  for (int i = 0; i < kBystanders; ++i) {
    const auto n = static_cast<ItemNumber>(kFirstBystander + i);
    lay_actor(g, n, kSkeleton, 3000 + 64 * (i % 8), 3000 + 64 * (i / 8));
    g.npc_stats[n].alignment = 1;  // none of them sides with the target
  }
  for (NpcStats& s : g.npc_stats) {
    s.hit_points = 100;
    s.strength = 12;
    s.dexterity = 12;
  }
  g.world.rng.state = 2024;
  return g;
}

void strike(benchmark::State& state, ItemNumber attacker) {
  Game g = arena();
  std::int64_t done = 0;
  for (auto _ : state) {
    g.world.animations.clear();
    g.npc_stats[kTarget].hit_points = 30000;
    combat::damage(g, kTarget, attacker, 2, 0, 0);
    done += 30000 - g.npc_stats[kTarget].hit_points;
  }
  state.counters["damage/blow"] =
      static_cast<double>(done) /
      static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void BM_DamageCreatureBlow(benchmark::State& state) { strike(state, kAttacker); }
BENCHMARK(BM_DamageCreatureBlow);

void BM_DamageAvatarBlowAmongBystanders(benchmark::State& state) { strike(state, kAvatar); }
BENCHMARK(BM_DamageAvatarBlowAmongBystanders);

}  // namespace
