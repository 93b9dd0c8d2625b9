// The whole-game load of a full-size synthetic game, end to end and step by
// step, and the per-map item lists of the map the object cache holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <any>
#include <chrono>
#include <functional>
#include <tuple>
#include <vector>

#include "bench/largest_map.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/maplists.hpp"
#include "tqdata/src/objcache.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& game_folder() { return bench::full_game_folder(); }

Bytes read(std::string_view name) {
  // value() of the moved result: `*` on a temporary would copy the bytes.
  return gamedata::read_game_file(game_folder(), nullptr, name).value();
}

FlexArchive archive(std::string_view name) { return flex::parse(read(name)).value(); }

void BM_GameDataLoadNewGame(benchmark::State& state) {
  game_folder();
  for (auto _ : state) {
    auto data = gamedata::load_game_data(game_folder(), nullptr);
    if (!data) state.SkipWithError(data.error().to_string().c_str());
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_GameDataLoadNewGame)->Unit(benchmark::kMillisecond);

// As a program's first load sees it: the memory the last pass freed is
// handed back to the system first, so every page of the new record is
// fresh. Page faults then cost more than the reading and parsing.
void BM_GameDataLoadNewGameFreshMemory(benchmark::State& state) {
  game_folder();
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    auto data = gamedata::load_game_data(game_folder(), nullptr);
    if (!data) state.SkipWithError(data.error().to_string().c_str());
    benchmark::DoNotOptimize(data);
    state.PauseTiming();
    data = fail(DataError::bad("released"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameDataLoadNewGameFreshMemory)->Unit(benchmark::kMillisecond);

void BM_GameDataLoadSavedGame(benchmark::State& state) {
  const SaveFile save = gamedata::gamedat_entries(game_folder());
  for (auto _ : state) {
    auto data = gamedata::load_game_data(game_folder(), &save);
    if (!data) state.SkipWithError(data.error().to_string().c_str());
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_GameDataLoadSavedGame)->Unit(benchmark::kMillisecond);

// The steps of the load in its order, each reading its own files as the
// load does, timed one by one inside a single pass. Each pass starts in the
// fresh-memory state of BM_GameDataLoadNewGameFreshMemory and keeps every
// step's result until it ends, as the load keeps them in the record, so the
// steps add up to that whole. Each counter is a step's milliseconds per pass.
struct Step {
  const char* name;
  std::function<std::any()> run;
};

const Step kSteps[] = {
    {"1_gamedat_entries", [] { return std::any(gamedata::gamedat_entries(game_folder())); }},
    {"2_anim_overlays",
     [] {
       const Bytes file = read("STATIC/ANIM.DAT");
       AnimTable table = anim::parse(file, anim::shape_count(file.size()));
       auto overlays = overlay::parse(archive("STATIC/WPNOVLAY.DAT"), table);
       return std::any(std::pair(std::move(table), std::move(overlays)));
     }},
    {"3_item_cache",
     [] {
       const FlexArchive cache = archive("GAMEDAT/ITEMCACH.DAT");
       Bytes slots(flex::entry(cache, 0)->begin(), flex::entry(cache, 0)->end());
       Bytes index(flex::entry(cache, 1)->begin(), flex::entry(cache, 1)->end());
       (void)map::purge_free_items(slots, index);
       return std::any(std::pair(std::move(slots), std::move(index)));
     }},
    {"4_palette",
     [] {
       return std::any(std::pair(palette::parse(read("STATIC/TQPAL.PAL")),
                                 palette::parse_transforms(archive("STATIC/XFORMPAL.DAT"))));
     }},
    {"5_shapes_typeflags",
     [] {
       return std::any(std::pair(shape::new_archive(archive("STATIC/TQSHAPES.FLX")),
                                 gamedata::unpack_typeflags(read("STATIC/TYPEFLAG.DAT"))));
     }},
    {"6_maps",
     [] {
       std::vector<std::any> parts;
       parts.emplace_back(map::parse_globs(archive("STATIC/GLOB.FLX")));
       parts.emplace_back(archive("STATIC/FIXED.DAT"));
       parts.emplace_back(archive("GAMEDAT/NONFIXED.DAT"));
       const FlexArchive npcs = archive("GAMEDAT/NPCDATA.DAT");
       parts.emplace_back(Bytes(flex::entry(npcs, 0)->begin(), flex::entry(npcs, 0)->end()));
       return std::any(std::move(parts));
     }},
    {"7_weapons_flags_avatar",
     [] {
       return std::any(std::tuple(gamedata::read_weapon_table(read("TQ.EXE")),
                                  read("GAMEDAT/FLAG.DAT"),
                                  gamedata::parse_avatar_name(read("GAMEDAT/AVATAR.DAT"))));
     }},
};

void BM_GameDataLoadStepsFreshMemory(benchmark::State& state) {
  game_folder();
  std::vector<double> seconds(std::size(kSteps), 0.0);
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    std::vector<std::any> kept;
    kept.reserve(std::size(kSteps));
    state.ResumeTiming();
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
      const auto start = std::chrono::steady_clock::now();
      kept.push_back(kSteps[i].run());
      seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
  }
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    state.counters[kSteps[i].name] = 1000.0 * seconds[i] / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_GameDataLoadStepsFreshMemory)->Unit(benchmark::kMillisecond);

// The lists the world load starts from, for the map the cache holds (the
// reconciling path) and for another map.
void BM_BuildMapItems(benchmark::State& state) {
  const GameData data = std::move(*gamedata::load_game_data(game_folder(), nullptr));
  const auto map_number = static_cast<std::uint32_t>(state.range(0));
  std::size_t items = 0;
  for (auto _ : state) {
    const MapItemLists lists = *map::build_map_items(data, map_number);
    items = lists.fixed.size() + lists.nonfixed.size() + lists.npcs.size();
    benchmark::DoNotOptimize(lists);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildMapItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
