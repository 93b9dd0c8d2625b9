#pragma once
// The fixed items that FIXED.DAT would bring back wrongly. A World built from
// the data takes its fixed items from FIXED.DAT except in the blocks the
// object cache holds; what happened to them since (taken, destroyed, moved,
// changed, their contents changed) is kept as the differences from that
// build, taken when a game is saved and applied when the map's World is
// built again. Non-fixed items that NONFIXED.DAT cannot carry, on maps
// other than the one whose blocks the object cache holds, go the same way,
// laid again whole.
//
// Blocks are numbered (x >> 9) * 64 + (y >> 9), as in the cache's grid.

#include <bitset>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/records/fixed_edits.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/world.hpp"

namespace game::fixed_edits {

using Blocks = std::bitset<map::kBlocks>;

// The blocks of the map that a World build takes from the object cache: none
// unless the cache holds items and its index names the map.
Blocks cached_blocks(ByteView cache, ByteView index, std::uint16_t map);
// The same for a build from the loaded data.
Blocks cached_blocks(const GameData& data, std::uint16_t map);

// How the World's fixed items lying in the world, outside the skipped
// blocks, differ from those its map's FIXED.DAT entry builds there.
MapFixedEdits differences(const GameData& data, const WorldData& view, const World& w,
                          const Blocks& skipped);

// The items of lying and loose edits that a World could not make, every
// item number being taken: how many (with what they hold), and the first:
// its shape, at the place of the edit's item it is or lies in.
struct Unlaid {
  std::uint64_t items = 0;
  StoredItem first;
};
// What a build of a map's World left out for want of item numbers: of the
// map's files (or of the save that wrote the map), and of the side file's
// edits.
struct LeftOut {
  world::Unnumbered map_files;
  Unlaid side_file;
  // The lists came from a save that wrote this map's items (its side file
  // holds edits for it, or its object cache holds its blocks): what they
  // hold past the numbers is the save's, not the map files'.
  bool saved = false;
};
// Says on the game's line sink, when any item of the map's edits was not
// made: "map {m}: {n} items of the side file found no item number and are
// left out, the first of them with shape {s} at ({x}, {y}, {z})".
void say_unlaid(const Game& g, std::uint16_t map, const Unlaid& unlaid);
// That line; empty when every item was made.
std::string unlaid_line(std::uint16_t map, const Unlaid& unlaid);
// "map {m}: {n} items of the game's map files found no item number and are
// left out, the first of them with shape {s} at ({x}, {y}, {z})", or "of the
// saved game" for a map a save wrote; empty when every item was made.
std::string unnumbered_line(std::uint16_t map, const world::Unnumbered& unnumbered,
                            bool saved = false);
// The lines of both, map files first, each only when something was left out.
std::vector<std::string> left_out_lines(std::uint16_t map, const LeftOut& left_out);
void say_left_out(const Game& g, std::uint16_t map, const LeftOut& left_out);

// Brings a World built from the data in line with the edits, outside the
// skipped blocks: the gone records are taken out with their contents, the
// lying items made anew as fixed items. The gone records keep their
// numbers, so in a World that fills the number space what replaces them is
// not made: build_world makes a map's World with its edits in the numbers.
Unlaid apply(World& w, const WorldData& view, const MapFixedEdits& edits, const Blocks& skipped);
// Takes the pending edits of the World's map, if any, and applies them to
// the World, which must be fresh from the data.
Unlaid apply_pending(FixedEdits& f, const GameData& data, const WorldData& view, World& w);
// The map's World as the map data builds it, with the pending edits a load
// left for it taken (none without `f`): the gone records are never made, so
// the items laid in their place find the numbers they leave. What could not
// be laid, and what the map's files hold that finds no number, go to
// `left_out` when given.
DataResult<World> build_world(FixedEdits* f, const GameData& data, const WorldData& view,
                              std::uint16_t map, LeftOut* left_out = nullptr);

// By map, the top-level non-fixed items of Worlds in memory that the save's
// NONFIXED.DAT leaves out: those of every map but the one whose blocks the
// object cache holds.
using LooseItems = std::map<std::uint16_t, std::vector<ItemNumber>>;

// The edits a save carries: those still pending for maps not in memory, and
// the differences of every World in memory; for the current World only in
// `left_out`, the blocks of its map that the save's object cache leaves out.
// The `loose` items of each World go with their whole trees.
FixedEdits for_save(const Game& g, std::span<const std::uint16_t> left_out,
                    const LooseItems& loose = {});

}  // namespace game::fixed_edits
