#pragma once
// The item windows that the World's items remember as open: a game starts
// and a map is entered with none open.

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace world {

// No item of the World shows an open item window any longer.
void close_item_windows(World& w, const WorldData& data);

}  // namespace world
