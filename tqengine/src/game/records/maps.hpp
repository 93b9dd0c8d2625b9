#pragma once
// The maps of the game besides the current one: the list of those a game
// can stand on, and the Worlds of those left earlier. Changed through
// game/maps.hpp.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/map_table.hpp"

struct Maps {
  std::vector<std::uint16_t> list;  // the maps FIXED.DAT holds, ascending
  // Ordered by number, so that every walk is ascending and runs repeat.
  MapTable left;
};
