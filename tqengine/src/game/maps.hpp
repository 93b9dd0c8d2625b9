#pragma once
// The maps besides the current one: the game's list of maps, and the table
// of the Worlds of maps left earlier.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/records/maps.hpp"
#include "tqengine/src/world/game_worlds.hpp"

namespace game::maps {

void set_list(Maps& m, std::vector<std::uint16_t> list);
// Files the World under its map, in place of any World kept for it.
World& keep(Maps& m, World w);
// The map's World, out of the table; none when none is kept.
std::optional<World> take(Maps& m, std::uint16_t map);

// Every place the running game keeps item records, for the World's lookups
// across maps.
GameWorlds worlds_of(const Game& g);

}  // namespace game::maps
