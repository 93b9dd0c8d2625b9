#pragma once
// Building the World of one map from the game data, preparing a World for the
// game's table of maps left earlier, and the lookups across that table.
//
// A fresh World holds, in record order, the map's fixed items, its non-fixed
// items and its NPCs; numbers go to the NPCs by slot and to everything else
// from 256 in record order; the contents of containers follow, numbered after
// every top-level item, then what the NPCs carry from the object cache.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/world/map_table.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"

namespace world {

// Chooses the items of the map's fixed list (as map::build_map_items gives
// it) that a build leaves out, by their places in the list.
using LeaveOut = std::function<std::vector<std::size_t>(const std::vector<MapItem>& fixed)>;

// The items of the map's files a build could not make, every item number
// being taken: how many, and the first of them in the order the build makes
// them, with the place on the map of what it lies in (its own for a
// top-level item, its container's or its NPC's for one held inside).
struct Unnumbered {
  std::uint64_t items = 0;
  std::uint32_t shape = 0;
  WorldPoint at;

  void note(std::uint64_t count, std::uint32_t first_shape, WorldPoint where) {
    if (count == 0) return;
    if (items == 0) {
      shape = first_shape;
      at = where;
    }
    items += count;
  }
};

// Missing data gives an empty or smaller World. A map whose item lists
// cannot be read fails with map::build_map_items's error ("map {n}: ..."),
// for instance when its globs expand past what a map can number. The view
// must have been made from the same data. The fixed items `leave_out`
// names are not made at all, nor what they hold: the others keep the
// numbers a whole build gives them, and theirs stay free for the items past
// the last number and for those laid in their place, which a map that fills
// the number space needs. What finds no number is left out and counted in
// `unnumbered` when given.
DataResult<World> load_map(const GameData& data, const WorldData& view, std::uint16_t map,
                           const LeaveOut& leave_out = {}, Unnumbered* unnumbered = nullptr);

// Clears the fast-area marks, animations and smooth move, and discards the
// temporary items (stored flag 0x0002) lying on the map, with their contents.
void leave_map(World& w);

// The best World found so far for an NPC: the off-map byte of its record
// there (0 beats 1) and the map number.
struct MapChoice {
  std::uint8_t off_map = 1;
  std::uint16_t map = 0;
  const World* world = nullptr;
};

// Goes on from `choice` over the table's entries [first, last): a World where
// the NPC resolves replaces the choice when its off-map byte there is smaller.
MapChoice best_map_for(MapTable::const_iterator first, MapTable::const_iterator last,
                       ItemNumber npc, MapChoice choice);

// The map of the table where an NPC (2 to 255) lives, preferring one where it
// stands on the map; none for other numbers or when no World holds it.
std::optional<std::uint16_t> find_in_maps(const MapTable* table, ItemNumber npc);

// Takes the actor out of combat in every World of the table.
void drop_from_combat(MapTable& table, ItemNumber actor);

}  // namespace world
