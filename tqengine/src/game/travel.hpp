#pragma once
// Travel between maps: the teleport destinations of a map's World.

#include <cstdint>
#include <optional>

#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace travel {

// The position of the first egg in the World's egg list that is the teleport
// destination with that number (family 8, frame 1, neither removed nor off
// the map, quality low byte equal to the number); none when there is none.
std::optional<WorldPoint> find_destination(const WorldData& data, const World& w,
                                           std::uint8_t number);

}  // namespace travel
