#pragma once
// Travel between maps: the current World swapped for another map's, the
// Avatar moved to a point on any map with what it carries, teleports to a
// map's destination eggs, and stepping through the game's map list.

#include <cstdint>
#include <optional>
#include <span>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/trees.hpp"
#include "tqengine/src/world/world.hpp"

namespace travel {

// The position of the first egg in the World's egg list that is the teleport
// destination with that number (family 8, frame 1, neither removed nor off
// the map, quality low byte equal to the number); none when there is none.
std::optional<WorldPoint> find_destination(const WorldData& data, const World& w,
                                           std::uint8_t number);

// Makes the map current: the World left goes into the table of maps left,
// the entered one comes out of it or is loaded, the NPCs bound for it come
// along, and the per-map state of the Game starts afresh. The kept process
// survives the scripts' clean-up. Nothing happens when the map is current
// already, nor when its World can't be built (a line on the error stream).
void change_map(Game& g, std::uint16_t map, std::optional<std::uint16_t> keep);

// Puts the Avatar at the point of the map, carrying its inventory (under new
// numbers) when the map changes; its combat mode stays. False, and nothing
// changed, without an Avatar or when the map can't be built.
bool move_avatar(Game& g, std::uint16_t map, WorldPoint to, std::optional<std::uint16_t> keep);

// Moves the Avatar to the map's destination egg with that number. A map not
// yet loaded is loaded and kept even when it has no such egg, which is
// reported on the error stream. True when the Avatar moved.
bool teleport(Game& g, std::uint16_t map, std::uint8_t destination);

// The next (+1) or previous (-1) map of the map list, wrapping; from a map
// not in the list, counted from the first. The Avatar is not moved.
void step_map(Game& g, std::int64_t step);

// Tick step: on the first tick on a map, every item numbered above 255 that
// lies on it gets its cachedIn event, in record order.
bool enter_map(Game& g, game::TickScratch&);

}  // namespace travel
