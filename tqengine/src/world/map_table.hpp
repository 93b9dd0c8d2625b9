#pragma once
// The game's table of the maps left earlier in the running game: the World of
// each, kept as it was left, taken back when the Avatar returns. Only NPC
// numbers (1 to 255) mean the same in every World of the table.
//
// Ordered by map number, so every walk over it is the same from run to run.

#include <cstdint>
#include <map>

#include "tqengine/src/world/world.hpp"

using MapTable = std::map<std::uint16_t, World>;
