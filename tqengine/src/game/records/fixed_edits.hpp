#pragma once
// What the save archive cannot say about a map's fixed items (and about the
// non-fixed items NONFIXED.DAT cannot carry): FIXED.DAT
// brings back every fixed item of a map it builds, except in the blocks the
// object cache holds. For the other maps and blocks the game keeps here, per
// map, how its fixed items differ from what FIXED.DAT builds. Changed through
// game/fixed_edits.hpp; the side file carries it from one session to the
// next.

#include <cstdint>
#include <map>
#include <vector>

#include "tqdata/src/map.hpp"

// The differences of one map's fixed items lying in the world from those
// FIXED.DAT builds (globs expanded), as lists that can be applied to a World
// fresh from the data.
struct MapFixedEdits {
  // Records FIXED.DAT builds that are no longer there as built (taken,
  // destroyed, moved or changed), matched on every field but the NPC word
  // and the open-window bit.
  std::vector<StoredItem> gone;
  // Fixed items as they now lie, with their contents in contained form,
  // where FIXED.DAT builds nothing like them.
  std::vector<MapItem> lying;
  // Non-fixed items lying on the map that NONFIXED.DAT cannot carry because
  // something in them is held by an item other than a container: each with
  // its whole tree in contained form, a record at depth d held by the last
  // record before it at depth d - 1, the item itself at depth 0.
  std::vector<MapItem> loose;

  bool empty() const { return gone.empty() && lying.empty() && loose.empty(); }
  bool operator==(const MapFixedEdits&) const = default;
};

struct FixedEdits {
  // The edits of the maps no World has been built for since the load, by
  // map; a map's entry is applied and dropped when its World is built.
  std::map<std::uint16_t, MapFixedEdits> pending;

  bool operator==(const FixedEdits&) const = default;
};
