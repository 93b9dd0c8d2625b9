#pragma once
// The save entries of a running game: the entries it was started from,
// brought up to date with the engine's state.
//
//   NONFIXED.DAT  every World's non-fixed items replace its map's entry,
//                 except those of the blocks the object cache holds
//   ITEMCACH.DAT  the object cache: every NPC in its slot with what it
//                 carries, and the surroundings of the Avatar (see
//                 cache.hpp and surroundings.hpp)
//   NPCDATA.DAT   statistics, poses and equipment of the NPCs
//   FLAG.DAT      the script globals, no longer than the base entry
//   KERNEL.DAT    the clock, its hour and the counter at twice its rate
//   VMGATE.DAT    exactly "version", "clock" and "map"
//
// Every other entry passes through unchanged.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/npc.hpp"
#include "tqdata/src/save.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

inline constexpr std::uint32_t kVmgateVersion = 2;

// The 512-unit blocks of the current map (the first World's) whose items a
// load takes from FIXED.DAT and NONFIXED.DAT because the object cache does
// not hold them: blocks that did not fit, or whose items the cache could
// not give back as they are. Their fixed items come back as FIXED.DAT holds
// them, so whatever changed about them must be carried another way. Only
// blocks with items or FIXED.DAT records are listed. The Worlds of other
// maps have no block in the cache at all.
struct LeftOutBlocks {
  std::uint16_t map = 0;
  std::vector<std::uint16_t> blocks;  // (x >> 9) * 64 + (y >> 9), ascending
};

struct StoredState {
  SaveFile entries;
  // Items that only the object cache can carry and that found no free slot
  // in it: a save with any of them would lose them.
  std::uint64_t unplaced = 0;
  // Why the save must not be written: an item that no saved record can
  // hold as it is (named), or an archive too large for its format (the base
  // entry was kept).
  std::optional<std::string> error;
  LeftOutBlocks left_out_blocks;
  // By map, the top-level non-fixed items of the Worlds other than the one
  // whose blocks the object cache holds that NONFIXED.DAT leaves out,
  // because something in their trees is held by an item other than a
  // container: the side file must carry them whole. In record order.
  std::map<std::uint16_t, std::vector<ItemNumber>> loose;
};

// `worlds` holds the current World first, then the Worlds of maps left.
StoredState store_state(const GameData& data, std::span<const World* const> worlds,
                        const std::vector<NpcStats>& stats, std::optional<ByteView> globals,
                        std::uint32_t clock);

}  // namespace persist
