// What one tick costs when 1,023 processes spend their whole budget on a
// script call over the World's lists: the ethereal stack, the running
// animations, the animated set, the flights, the combat map and the
// contents of a container, each as long as a map may make it (60,000 of
// the map's 65,280 items). Each costly row stands beside the reference row
// on the same game in the same run: the same processes looping on `true`.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/script_flood.hpp"
#include "tests/support/anim_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/typeflag_writer.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

constexpr ItemNumber kFirst = 1100;  // past the pids, which name items in some rows
constexpr std::uint32_t kLong = 60000;
constexpr std::uint32_t kShort = 1000;

constexpr std::uint32_t kPlain = 1;
constexpr std::uint32_t kBox = 2;       // a container with room for everything
constexpr std::uint32_t kScripted = 3;  // animates by its script, every 15 ticks
constexpr std::uint32_t kWalker = 4;    // has a standing action
constexpr std::uint32_t kSolid = 5;
constexpr std::uint16_t kStand = 2;
constexpr std::uint16_t kFeign = 14;

// One item a cell, in rows of 240 cells.
StoredItem spread(std::uint32_t shape, std::uint32_t i) {
  return support::stored_at(shape, static_cast<std::int32_t>(128 + 256 * (i % 240)),
                            static_cast<std::int32_t>(128 + 256 * (i / 240)));
}

AnimTable stand_table() {
  const Bytes bytes = support::AnimWriter()
                          .action(kWalker, kStand, support::simple_action(2))
                          .action(kWalker, kFeign, support::simple_action(2))
                          .build();
  return anim::parse(bytes, anim::shape_count(bytes.size()));
}

Game base_game() {
  Game g =
      support::GameBuilder()
          .shape(kPlain, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1})
          .shape(
              kBox,
              {.family = family::kContainer, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 255})
          .shape(kScripted,
                 {.x_size = 1, .y_size = 1, .z_size = 1, .anim_kind = 5, .anim_period = 15})
          .shape(kWalker, {.x_size = 1, .y_size = 1, .z_size = 4})
          .shape(kSolid, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 4})
          .scripts()
          .build();
  g.data->anim = stand_table();
  // The type-flag records the scripts read, as the shape information says.
  const std::vector<ShapeInfo>& info = g.data->shape_info;
  g.data->type_flags.resize(info.size());
  for (std::size_t shape = 0; shape < info.size(); ++shape) {
    const Bytes packed = support::pack_typeflag({info[shape]});
    std::copy(packed.begin(), packed.end(), g.data->type_flags[shape].begin());
  }
  return g;
}

// `n` items from kFirst up, one a cell; laid last number first, so that the
// lowest numbers have the highest record indices.
Game spread_game(std::uint32_t n, std::uint32_t shape) {
  Game g = base_game();
  for (std::uint32_t i = n; i-- > 0;) {
    support::lay(g, g.world, static_cast<ItemNumber>(kFirst + i), spread(shape, i));
  }
  return g;
}

template <std::uint32_t N>
Game on_the_stack() {
  Game g = spread_game(N, kPlain);
  for (std::uint32_t i = 0; i < N; ++i) g.world.ethereal.push(static_cast<ItemNumber>(kFirst + i));
  return g;
}

Game animating() {
  Game g = spread_game(kLong, kWalker);
  const actors::AnimData d{*g.world_data, g.data->anim};
  for (std::uint32_t i = 0; i < kLong; ++i) {
    actors::start_animation(g.world, d, static_cast<ItemNumber>(kFirst + i), kStand, 0);
  }
  return g;
}

Game still() { return spread_game(kLong, kPlain); }

Game flying() {
  Game g = spread_game(kLong, kPlain);
  // Hovering: no speed and no gravity keep them in the air.
  for (std::uint32_t i = 0; i < kLong; ++i) {
    game::push_item(g, static_cast<ItemNumber>(kFirst + i), {}, 0, std::nullopt);
  }
  return g;
}

Game fighting() {
  Game g = spread_game(kLong, kPlain);
  for (std::uint32_t i = 0; i < kLong; ++i) {
    combat::set_in_combat(g.world, static_cast<ItemNumber>(kFirst + i), true);
  }
  return g;
}

// A box at kFirst holding every item from kFirst + 2 on, and an empty box
// at kFirst + 1.
Game full_box() {
  Game g = base_game();
  support::lay(g, g.world, kFirst, spread(kBox, 0));
  support::lay(g, g.world, kFirst + 1, spread(kBox, 1));
  for (std::uint32_t i = 2; i < kLong; ++i) {
    const auto n = static_cast<ItemNumber>(kFirst + i);
    support::lay(g, g.world, n, spread(kPlain, i));
    contents::put_into(g.world, *g.world_data, n, kFirst, 0, 0);
  }
  return g;
}

// kLong solid items on one spot.
Game crowded_spot() {
  Game g = base_game();
  for (std::uint32_t i = 0; i < kLong; ++i) {
    support::lay(g, g.world, static_cast<ItemNumber>(kFirst + i),
                 support::stored_at(kSolid, 1000, 1000));
  }
  return g;
}

// Each process's own item: kFirst + its pid, in the local at bp - 2, whose
// address is pushed.
constexpr std::string_view kOwnItem = R"(  init 2
  push pid
  push.w 1100
  add
  pop.w bp -2)";

// The next number of the counter the processes share, kFirst + counter, in
// the local at bp - 2.
constexpr std::string_view kNextShared = R"(  push global 0 16
  push.w 1100
  add
  pop.w bp -2
  push global 0 16
  push.w 1
  add
  pop global 0 16)";

void flood_own(benchmark::State& state, Game (*make)(), std::string_view args,
               std::string_view call) {
  const std::string setup = fmt::format("{}\n{}\n  push addr bp -2", kOwnItem, args);
  bench::time_flood_tick(state, make, bench::looping_class(setup, call));
}

// Each call on the next item of the shared counter.
void flood_shared(benchmark::State& state, Game (*make)(), std::string_view args,
                  std::string_view call, std::size_t arg_bytes) {
  const std::string body = fmt::format("{}\n{}\n  push addr bp -2\n{}\n  add sp -{}", kNextShared,
                                       args, call, arg_bytes);
  bench::time_flood_tick(state, make, bench::looping_class("  init 2", body));
}

template <Game (*Make)()>
void BM_WorldCallsReference(benchmark::State& state) {
  bench::time_flood_tick(state, Make, bench::reference_class(), kFirst);
}

// Each process pushes its own item, over and over, onto a stack of them all.
template <Game (*Make)()>
void BM_PushOntoEtherealStack(benchmark::State& state) {
  flood_own(state, Make, "", "  calli 4 0x035");
}

// Each process puts its own item back into the world, out of the stack.
void BM_MoveOutOfEtherealStack(benchmark::State& state) {
  flood_own(state, on_the_stack<kLong>, "  push.w 0\n  push.w 900\n  push.w 900",
            "  calli 10 0x03E");
}

void BM_IsBusy(benchmark::State& state) { flood_own(state, animating, "", "  calli 4 0x080"); }

// Actor::setFeignDeath of an item without NPC statistics only starts the
// feigning animation: the actor's running one is taken out and the new one
// goes last.
void BM_StartAnimation(benchmark::State& state) {
  flood_own(state, animating, "", "  calli 4 0x096");
}

// Standing again: the actor's animation is stopped and started afresh, and
// a timer made (past the process table's room, refused).
void BM_DoAnim(benchmark::State& state) {
  flood_own(state, animating, "  push.w 0\n  push.w 2", "  calli 8 0x09F");
}

// Kernel::resetRef of the animation timers stops the actor's animation.
void BM_StopAnimation(benchmark::State& state) {
  const std::string setup = fmt::format("{}\n  push.w 240\n  push.w bp -2", kOwnItem);
  bench::time_flood_tick(state, animating, bench::looping_class(setup, "  calli 4 0x0CB"));
}

// Every item in turn, the last filed first, turns into an animated shape.
void BM_SetShapeAnimated(benchmark::State& state) {
  flood_shared(state, still, "  push.w 3", "  calli 6 0x00E", 6);
}

// Kernel::resetRef of the throw processes of every item in turn, the first
// filed first: each stops the item's flight.
void BM_StopFlight(benchmark::State& state) {
  const std::string body =
      fmt::format("{}\n  push.w 515\n  push.w bp -2\n  calli 4 0x0CB\n  add sp -4", kNextShared);
  bench::time_flood_tick(state, flying, bench::looping_class("  init 2", body));
}

void BM_AreEnemiesNear(benchmark::State& state) {
  flood_own(state, fighting, "", "  calli 4 0x081");
}

// The box: which item is worn in slot 1.
void BM_GetEquip(benchmark::State& state) {
  const std::string setup = "  init 2\n  push.w 1100\n  pop.w bp -2\n  push.w 0\n  push addr bp -2";
  bench::time_flood_tick(state, full_box, bench::looping_class(setup, "  calli 6 0x0B2"));
}

// The box's window marked open and closed again: each close looks for open
// windows among its contents.
void BM_CloseGump(benchmark::State& state) {
  const std::string setup = "  init 2\n  push.w 1100\n  pop.w bp -2";
  const std::string call = R"(  push.w 256
  push addr bp -2
  calli 6 0x021
  add sp -6
  push addr bp -2
  calli 4 0x04D
  add sp -4)";
  bench::time_flood_tick(state, full_box, bench::looping_class(setup, call));
}

void BM_WeightIncludingContents(benchmark::State& state) {
  const std::string setup = "  init 2\n  push.w 1100\n  pop.w bp -2\n  push addr bp -2";
  bench::time_flood_tick(state, full_box, bench::looping_class(setup, "  calli 4 0x02D"));
}

// Each process's own item, from the full box into the empty one and back:
// the full box has no room, and each try weighs its contents.
void BM_LegalMoveToContainer(benchmark::State& state) {
  const std::string setup = R"(  init 6
  push pid
  push.w 1100
  add
  pop.w bp -2
  push.w 1100
  pop.w bp -4
  push.w 1101
  pop.w bp -6)";
  const std::string call = R"(  push addr bp -6
  push addr bp -2
  calli 8 0x041
  add sp -8
  push addr bp -4
  push addr bp -2
  calli 8 0x041
  add sp -8)";
  bench::time_flood_tick(state, full_box, bench::looping_class(setup, call));
}

// A solid item to be made where all the others stand: each try tests them.
void BM_LegalCreateAtCoords(benchmark::State& state) {
  const std::string setup = R"(  init 2
  push.w 0
  push.w 1000
  push.w 1000
  push.w 0
  push.w 5
  push addr bp -2)";
  bench::time_flood_tick(state, crowded_spot, bench::looping_class(setup, "  calli 14 0x031"));
}

// `N` items from kFirst up, all on one spot: each touches all the others.
template <std::uint32_t N>
Game one_spot() {
  Game g = base_game();
  for (std::uint32_t i = 0; i < N; ++i) {
    support::lay(g, g.world, static_cast<ItemNumber>(kFirst + i),
                 support::stored_at(kPlain, 1000, 1000));
  }
  return g;
}

// Each process's own item, moved to where it stands among the others: each
// move lists the items it touches before and after, and starts their events.
template <std::uint32_t N>
void BM_LegalMoveToPointInACrowd(benchmark::State& state) {
  constexpr std::string_view setup = R"(  init 16
  push pid
  push.w 1100
  add
  pop.w bp -2
  push.w 1000
  pop.w bp -16
  push.w 1000
  pop.w bp -14
  push.w 0
  push addr bp -16
  push addr bp -2)";
  bench::time_flood_tick(state, one_spot<N>, bench::looping_class(setup, "  calli 10 0x040"));
}

// --- Every call on an ordinary map ------------------------------------------
//
// 2,000 items one a cell, NPCs 2 to 255 with statistics, the Avatar, and a
// box of 20 items at kBoxed: each call of Parts' item, creation and actor
// families in a flood, beside the reference on the same map.

constexpr ItemNumber kBoxed = 1090;

Game ordinary() {
  Game g = spread_game(2000, kPlain);
  StoredItem avatar = spread(kWalker, 2100);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  for (ItemNumber n = 2; n <= kLastNpc; ++n) {
    StoredItem s = spread(kWalker, 2100 + n);
    s.npc = n;
    support::lay(g, g.world, n, s);
    g.npc_stats[n].hit_points = 10;
  }
  support::lay(g, g.world, kBoxed, spread(kBox, 2400));
  for (int i = 0; i < 20; ++i) support::put(g, g.world, kBoxed, support::stored_at(kPlain, 0, 0));
  return g;
}

struct SweepRow {
  const char* name;
  const char* args;  // pushed once, before the pointer to the item
  const char* call;
  bool npc = false;  // the item is NPC 5, not the process's own
};

// clang-format off
const SweepRow kSweep[] = {
    {"getX", "", "calli 4 0x003"},
    {"getCX", "", "calli 4 0x006"},
    {"getPoint", "push addr bp -16", "calli 8 0x00C"},
    {"getShape", "", "calli 4 0x00D"},
    {"setShape", "push.w 1", "calli 6 0x00E"},
    {"setFrame", "push.w 0", "calli 6 0x010"},
    {"getQuantity", "", "calli 4 0x013"},
    {"getContainer", "", "calli 4 0x015"},
    {"getRootContainer", "", "calli 4 0x016"},
    {"setQ", "push.w 3", "calli 6 0x01A"},
    {"getFamily", "", "calli 4 0x01E"},
    {"getTypeFlag", "push.w 3", "calli 6 0x01F"},
    {"orStatus", "push.w 0", "calli 6 0x021"},
    {"getFootpad", "push addr bp -16\n  push addr bp -16\n  push addr bp -16", "calli 16 0x023"},
    {"overlaps", "push.w 1101", "calli 6 0x025"},
    {"isOn", "push.w 1101", "calli 6 0x027"},
    {"getWeight", "", "calli 4 0x02C"},
    {"getWeightIncludingContents", "", "calli 4 0x02D"},
    {"getSurfaceWeight", "", "calli 4 0x02E"},
    {"setMapArray", "push.w 1", "calli 6 0x052"},
    {"canReach", "push.w 512\n  push.w 1101", "calli 8 0x055"},
    {"getRange", "push.w 1101", "calli 6 0x056"},
    {"getDirToItem", "push.w 1101", "calli 6 0x05A"},
    {"getEtherealTop", "", "calli 4 0x0D1"},
    {"legalCreateAtCoords", "push.w 0\n  push.w 900\n  push.w 900\n  push.w 0\n  push.w 5", "calli 14 0x031"},
    {"create+destroy", "push.w 0\n  push.w 1", "calli 8 0x032\n  push addr bp -2\n  calli 4 0x03A\n  add sp -4"},
    {"legalCreateInCont", "push.w 1090\n  push.w 0\n  push.w 1", "calli 10 0x034"},
    {"push", "", "calli 4 0x035"},
    {"push+pop", "", "calli 4 0x035\n  calli 4 0x038"},
    {"push+popToCoords", "push.w 0\n  push.w 900\n  push.w 900", "calli 4 0x035\n  calli 10 0x036"},
    {"push+popToContainer", "push.w 1090", "calli 4 0x035\n  calli 6 0x037"},
    {"move", "push.w 0\n  push.w 900\n  push.w 900", "calli 10 0x03E"},
    {"legalMoveToPoint", "push.w 0\n  push addr bp -16", "calli 10 0x040"},
    {"legalMoveToContainer", "push addr bp -6", "calli 8 0x041"},
    {"shoot", "push.w 2\n  push.w 4\n  push addr bp -16", "calli 12 0x045"},
    {"openGump+closeGump", "push.w 1", "calli 6 0x04C\n  calli 4 0x04D"},
    {"look", "", "calli 4 0x05C"},
    {"use", "", "calli 4 0x05D"},
    {"gotHit", "push.w 0\n  push.w 0", "calli 8 0x061"},
    {"enterFastArea", "", "calli 4 0x067"},
    {"isBusy", "", "calli 4 0x080", true},
    {"areEnemiesNear", "", "calli 4 0x081", true},
    {"setInCombat", "", "calli 4 0x083", true},
    {"getTarget", "", "calli 4 0x086", true},
    {"setTarget", "push.w 6", "calli 6 0x085", true},
    {"setAlignment", "push.w 3", "calli 6 0x087", true},
    {"isEnemy", "push.w 6", "calli 6 0x08B", true},
    {"setDead+clrDead", "", "calli 4 0x08D\n  calli 4 0x08E", true},
    {"setFeignDeath+clr", "", "calli 4 0x096\n  calli 4 0x097", true},
    {"getDir", "", "calli 4 0x09C", true},
    {"getMap", "", "calli 4 0x09D", true},
    {"doAnim", "push.w 0\n  push.w 2", "calli 8 0x09F", true},
    {"getLastAnimSet", "", "calli 4 0x0A0", true},
    {"getHp", "", "calli 4 0x0A6", true},
    {"setHp", "push.w 9", "calli 6 0x0AB", true},
    {"setActivity", "push.w 3", "calli 6 0x0AE", true},
    {"schedule", "push.d 0", "calli 8 0x0B1", true},
    {"getEquip", "push.w 0", "calli 6 0x0B2", true},
    {"setEquip", "push.w 1101\n  push.w 0", "calli 8 0x0B3", true},
    {"teleport", "push.w 3\n  push.w 0\n  push.w 900\n  push.w 900", "calli 12 0x09E", true},
    {"getName", "", "calli 0 0x0BC\n  push ret.w\n  free str sp 0\n  add sp -2"},
};
// clang-format on

void BM_OrdinaryReference(benchmark::State& state) {
  bench::time_flood_tick(state, ordinary, bench::reference_class(), kFirst);
}

void sweep_row(benchmark::State& state, const SweepRow& row) {
  // Locals: the item at bp - 2, a spare word at bp - 4, the box's number at
  // bp - 6 and a point from bp - 16.
  const std::string own = row.npc ? "  push.w 5" : "  push pid\n  push.w 1100\n  add";
  const std::string setup = fmt::format(
      "  init 16\n{}\n  pop.w bp -2\n  push.w 1090\n  pop.w bp -6\n  {}\n"
      "  push addr bp -2",
      own, row.args);
  bench::time_flood_tick(state, ordinary,
                         bench::looping_class(setup, fmt::format("  {}", row.call)));
}

int register_sweep() {
  int k = 0;
  for (const SweepRow& row : kSweep) {
    if (k++ % 8 == 0) {
      benchmark::RegisterBenchmark("BM_OrdinaryReference", BM_OrdinaryReference)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
    benchmark::RegisterBenchmark(fmt::format("BM_Ordinary/{}", row.name).c_str(),
                                 [&row](benchmark::State& s) { sweep_row(s, row); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return 0;
}

const int kSweepRegistered = register_sweep();

BENCHMARK(BM_WorldCallsReference<on_the_stack<kShort>>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PushOntoEtherealStack<on_the_stack<kShort>>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WorldCallsReference<on_the_stack<kLong>>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PushOntoEtherealStack<on_the_stack<kLong>>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_MoveOutOfEtherealStack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<animating>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsBusy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartAnimation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DoAnim)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StopAnimation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<still>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetShapeAnimated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<flying>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StopFlight)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<fighting>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AreEnemiesNear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<full_box>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetEquip)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseGump)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WeightIncludingContents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LegalMoveToContainer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<crowded_spot>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LegalCreateAtCoords)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_WorldCallsReference<one_spot<kShort>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LegalMoveToPointInACrowd<kShort>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldCallsReference<one_spot<4000>>)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LegalMoveToPointInACrowd<4000>)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
