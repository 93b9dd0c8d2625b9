#pragma once
// Bringing an NPC that lives elsewhere onto the current map, as a script's
// teleport of it asks: out of the World of a map left earlier with what it
// carries and its last action, or else from its object-cache record.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/point.hpp"

namespace travel {

// Puts NPC n (2 to 255) at the point of the current map, taken from the
// first World left earlier that holds it, else from the object cache when
// the cache puts it on another map and the current World does not hold it.
// Nothing happens for other numbers or when neither has it.
void bring_here(Game& g, ItemNumber n, WorldPoint at);

// The same for any NPC number from 1, the Avatar's too (the console tool
// puts the Avatar on another map so); false when nothing came.
bool bring_npc_here(Game& g, ItemNumber n, WorldPoint at);
// The record NPC n would come with: the first World left earlier that holds
// it, else the object cache's under the same rule; none when neither has it.
std::optional<StoredItem> record_elsewhere(const Game& g, ItemNumber n);

// Files the record under the NPC's number: over its record when the number
// is there, else in place of its removed record, else as a new record.
void file_npc(World& w, const WorldData& data, ItemNumber n, const StoredItem& s);

}  // namespace travel
