// One tick of a new game of the full-size synthetic game on its largest map
// while fifty creatures fight near the Avatar: trolls and kith, 25 of each,
// stand in a checkerboard 96 units apart on a floor laid under them, so
// that every one has enemies a step away. Their turns pick targets, turn
// toward them, walk up on their own followers, attack and strike at the
// reach frame; the struck are hurt and recoil. Hit points are high and
// topped up, so that nobody dies while the tick is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/largest_map.hpp"
#include "bench/walking_avatar.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/combat/fighting.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint32_t kFightTroll = 83;
constexpr std::uint32_t kKith = 76;
constexpr std::uint8_t kTrollSide = 0b0010;
constexpr std::uint8_t kKithSide = 0b0100;
constexpr ItemNumber kFirstFighter = 2;
constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr std::int32_t kSpacing = 96;
constexpr std::int16_t kFullHealth = 30000;
// Far fewer ticks than it would take to lose 20,000 hit points.
constexpr std::int64_t kTopUpTicks = 1024;
constexpr int kWarmUpTicks = 300;

std::shared_ptr<const AnimAction> action(std::vector<AnimFrame> frames) {
  auto a = std::make_shared<AnimAction>();
  for (auto& d : a->directions) d = frames;
  return a;
}

// Walking (four entries of 8 units), standing, the ready stance, the hurt
// and an attack whose second entry strikes two steps out.
void give_fighting_actions(GameData& data, std::uint32_t shape) {
  auto s = std::make_shared<AnimShape>();
  s->actions[0] = action(std::vector<AnimFrame>(4, {.frame = 1, .advance = 2}));
  s->actions[2] = action({{.frame = 2}});
  s->actions[13] = action({{.frame = 3}, {.frame = 4}});
  s->actions[15] = action({{.frame = 5}});
  s->actions[combat::kAttackAction] =
      action({{.frame = 6}, {.frame = 7, .frame_flags = 2 << 2}, {.frame = 8}, {.frame = 9}});
  if (data.anim.shapes.size() <= shape) data.anim.shapes.resize(shape + 1);
  data.anim.shapes[shape] = std::move(s);
}

// The fighter under its number, over whatever NPC held it on this map.
void place(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x, std::int32_t y,
           std::int32_t z) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = y;
  s.z = z;
  s.npc = n;
  if (const auto index = world::index_of(g.world, n)) {
    world::replace_record(g.world, *g.world_data, *index, s);
    world::set_off_map(g.world, n, false);
  } else {
    world::insert_item(g.world, *g.world_data, s, n, true);
  }
  NpcStats& stats = g.npc_stats.at(n);
  stats = NpcStats{};
  stats.hit_points = kFullHealth;
  stats.strength = 14;
  stats.dexterity = 15;
  const bool troll = shape == kFightTroll;
  stats.alignment = troll ? kTrollSide : kKithSide;
  stats.enemy_alignment = troll ? kKithSide : kTrollSide;
  combat::set_in_combat(g.world, n, true);
}

std::vector<ItemNumber> muster(Game& g, StoredItem a) {
  bench::lay_floor(g, a);
  give_fighting_actions(*g.data, kFightTroll);
  give_fighting_actions(*g.data, kKith);
  std::vector<ItemNumber> fighters;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto n = static_cast<ItemNumber>(kFirstFighter + fighters.size());
      const std::uint32_t shape = (row + column) % 2 == 0 ? kFightTroll : kKith;
      place(g, n, shape, a.x - 400 + kSpacing * column, a.y + 128 + kSpacing * row, a.z);
      fighters.push_back(n);
    }
  }
  g.flags.fast_area_refresh = 1;
  return fighters;
}

// Hit points lost since the last call, the lost ones given back.
std::int64_t top_up(Game& g, const std::vector<ItemNumber>& fighters) {
  std::int64_t lost = 0;
  for (const ItemNumber n : fighters) {
    NpcStats& s = g.npc_stats[n];
    lost += kFullHealth - s.hit_points;
    s.hit_points = kFullHealth;
  }
  return lost;
}

struct Fight {
  std::int64_t attacks = 0;
  std::int64_t lost = 0;
};

// Attacks started (a strike flag newly set) and hit points lost.
Fight warm_up(Game& g, const std::vector<ItemNumber>& fighters) {
  Fight f;
  std::vector<std::uint8_t> striking(fighters.size(), 0);
  for (int t = 0; t < kWarmUpTicks; ++t) {
    game::tick(g);
    for (std::size_t i = 0; i < fighters.size(); ++i) {
      const auto r = g.combat_records.find(fighters[i]);
      const std::uint8_t now = r != g.combat_records.end() ? r->second.strike : 0;
      f.attacks += now != 0 && striking[i] == 0;
      striking[i] = now;
    }
    f.lost += top_up(g, fighters);
  }
  return f;
}

const char* not_fighting(const Game& g, const std::vector<ItemNumber>& fighters, const Fight& f) {
  for (const ItemNumber n : fighters) {
    const Item* it = world::find(g.world, n);
    if (it == nullptr || it->fast_area != 1) return "a fighter is outside the fast area";
    if (g.npc_stats[n].dead) return "a fighter died";
  }
  if (f.attacks < static_cast<std::int64_t>(fighters.size())) return "too few attacks";
  if (f.lost == 0) return "no hit points lost";
  return nullptr;
}

void BM_TickFiftyFightersLargestMap(benchmark::State& state) {
  auto started =
      game::start_or_load(bench::full_game_folder(), false, 0, support::full_game::kLargestMap);
  const Item* avatar = started ? world::find(started->world, kAvatar) : nullptr;
  if (avatar == nullptr) {
    state.SkipWithError(started ? "no Avatar" : started.error().to_string().c_str());
    return;
  }
  Game& g = *started;
  g.world.rng.state = 4242;
  const std::vector<ItemNumber> fighters = muster(g, avatar->stored);
  const Fight before = warm_up(g, fighters);
  if (const char* why = not_fighting(g, fighters, before)) {
    state.SkipWithError(why);
    return;
  }
  std::int64_t lost = 0;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    game::tick(g);
    if (++ticks % kTopUpTicks == 0) lost += top_up(g, fighters);
  }
  lost += top_up(g, fighters);
  const auto measured = static_cast<double>(std::max<std::int64_t>(ticks, 1));
  // Both show that the fight goes on: attacks started per fighter and tick
  // before the measurement, and hit points lost per tick during it.
  state.counters["attacks/fighter/tick"] =
      static_cast<double>(before.attacks) / (kWarmUpTicks * static_cast<double>(fighters.size()));
  state.counters["hp lost/tick"] = static_cast<double>(lost) / measured;
}
BENCHMARK(BM_TickFiftyFightersLargestMap)->Unit(benchmark::kMicrosecond);

}  // namespace
