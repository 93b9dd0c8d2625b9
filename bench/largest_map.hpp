#pragma once
// The full-size synthetic game, written once a run and loaded once, and its
// largest map loaded into a World: the data of every benchmark that names
// the full-size game or its largest map.

#include <cstdint>
#include <filesystem>
#include <random>

#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace bench {

const std::filesystem::path& full_game_folder();
const GameData& full_game();
// A view of the full game whose shapes have all been read by the load.
const WorldData& largest_map_data();
World& largest_map();

// The Avatar's shape on the largest map: 1 x 1 x 5, solid.
std::uint32_t actor_shape();
// A point anywhere on the map, in the lower half of the height range.
WorldPoint random_point(std::mt19937& rng);

}  // namespace bench
