#pragma once
// What the game does after scripts moved or made actors: the fast-area
// events an actor's move within the map calls for, a created NPC taken out
// of the maps left earlier, and the check of the map a script sends the
// Avatar to.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/point.hpp"

namespace travel {

// The NPC whose moves wake the fast area's items of the wake-up shape.
inline constexpr ItemNumber kWatcher = 7;

// An actor moved within the current map. For the Avatar the fast-area
// events run as if it stood at the point, its record put back after; for
// the watcher every item of shape 567 in the fast area but the calling item
// gets its enterFastArea event. Nothing for any other actor. True when the
// same move again at once would do nothing: always for an actor other than
// these two; for the Avatar when it stands at the point (or is not in the
// World) and no item entered or left the fast area.
bool actor_moved(Game& g, ItemNumber actor, ItemNumber caller_item, WorldPoint to);

// A created NPC lives only on the current map: every World left earlier
// drops it with what it carries.
void actor_created(Game& g, ItemNumber npc);

// Whether scripts may send the Avatar to the map: one of the game's maps.
// Else one line says so and no World is built for it.
bool script_map_allowed(const Game& g, std::uint16_t map);

}  // namespace travel
