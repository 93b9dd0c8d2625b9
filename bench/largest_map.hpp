#pragma once
// The largest map of the full-size synthetic game of the World benchmarks,
// loaded once into a World, for benchmarks of other modules that run on it.

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace bench {

World& largest_map();
const WorldData& largest_map_data();

}  // namespace bench
