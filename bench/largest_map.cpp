/*
 * Hands the benchmarks one shared game through function-local statics, each built on its first
 * call. Asking for the map pulls in the rest in order: folder written, game loaded, view made over
 * it, map loaded. A failed load prints its error and ends the process. The map is returned
 * mutable, so a change made to it lasts for later callers.
 */
#include "bench/largest_map.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/full_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/world/load.hpp"

namespace bench {

namespace {

template <class T>
T checked(DataResult<T> result, const char* what) {
  if (!result) {
    std::fprintf(stderr, "tqbench: %s: %s\n", what, result.error().to_string().c_str());
    std::exit(1);
  }
  return std::move(result).value();
}

}  // namespace

const std::filesystem::path& full_game_folder() {
  static const support::TempDir dir;
  static const bool written = [] {
    support::write_full_game(dir.path());
    return true;
  }();
  (void)written;
  return dir.path();
}

const GameData& full_game() {
  static const GameData data =
      checked(gamedata::load_game_data(full_game_folder(), nullptr), "full-size game");
  return data;
}

const WorldData& largest_map_data() {
  static const WorldData view(full_game());
  return view;
}

World& largest_map() {
  static World w =
      checked(world::load_map(full_game(), largest_map_data(), support::full_game::kLargestMap),
              "largest map");
  return w;
}

std::uint32_t actor_shape() {
  const Item* avatar = world::find(largest_map(), kAvatar);
  return avatar ? avatar->stored.shape : 0;
}

WorldPoint random_point(std::mt19937& rng) {
  // Both ends are included, and the braces below draw left to right, so a seed always gives the
  // same points.
  std::uniform_int_distribution<std::int32_t> coord(2, 16383), height(0, 127);
  return {coord(rng), coord(rng), height(rng)};
}

}  // namespace bench
